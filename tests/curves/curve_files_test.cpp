// Curve and filter files: the exact bytes written, the number reading, the
// missing-file and read-error paths, and a save that fails part-way.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/state.h"
#include "curves/curves.h"
#include "platform/platform.h"
#include "ui/messages.h"
#include "ui/screen.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a headless platform in graphics mode, fresh shell state and an empty folder
// named after the test. The tests put raw bytes there with write(), call the curve and filter
// functions on path(), and compare results or the bytes from read(). If the platform fails to
// start, the fatal assertion in SetUp keeps the test body from running.
class CurveFilesTest : public ::testing::Test {
protected:
    fs::path folder;

    void SetUp() override {
        platform::Options o;
        o.headless = true;
        ASSERT_TRUE(platform::init(o));
        platform::set_graphics_mode();
        // Clears fatal_error_seen along with the rest, because tests check it and one of them sets
        // it.
        shell = ShellState{};
        curve_files.loading_defaults = 0;
        folder = fs::absolute(fs::path("curve_files_runs") /
                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Files left by an earlier run must go: some tests count the folder's entries and expect
        // exactly one.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }

    std::string path(const std::string& name) const { return (folder / name).string(); }
    void write(const std::string& name, const std::string& bytes) const {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the bytes are there for the next call.
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(folder / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void queue(const std::string& script) {
        std::string error;
        ASSERT_TRUE(platform::add_script_text(script, error)) << error;
    }
};

// count numbers from first on, one blank after each, all on one line.
std::string hex_numbers(int count, int first = 0, bool lower = false) {
    std::string s;
    char cell[8];
    for (int i = 0; i < count; ++i) {
        // Numbers wrap after FF: 253 numbers from 0x0D run up to FF, then 00 to 09.
        std::snprintf(cell, sizeof cell, lower ? "%x " : "%X ", (first + i) & 0xFF);
        s += cell;
    }
    return s;
}

TEST_F(CurveFilesTest, WritesSixteenLinesOfFiftyBytes) {
    uint8_t identity[256];
    for (int i = 0; i < 256; ++i) identity[i] = uint8_t(i);
    ASSERT_EQ(write_curve_file(identity, 256, path("ID.MAP").c_str()), 0);
    std::string bytes = read("ID.MAP");
    // Sixteen numbers of two digits and a blank make 48 bytes, CR LF makes 50, and sixteen such
    // lines make 800.
    ASSERT_EQ(bytes.size(), 800u);
    EXPECT_EQ(bytes.substr(0, 50), "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F \r\n");
    EXPECT_EQ(bytes.substr(750), "F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD FE FF \r\n");
    // Offset 47 in a line is the blank after its sixteenth number, so the line end is checked
    // together with that trailing blank.
    for (int line = 0; line < 16; ++line) EXPECT_EQ(bytes.substr(line * 50 + 47, 3), " \r\n");
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(CurveFilesTest, WrittenCurveReadsBackAndOverwrites) {
    uint8_t curve[256], back[256];
    // 37 is odd, so the product modulo 256 takes every byte value once and the round trip covers
    // all 256 values.
    for (int i = 0; i < 256; ++i) curve[i] = uint8_t(i * 37 + 11);
    write("C.MAP", std::string(5000, 'x'));  // a longer file is replaced whole
    ASSERT_EQ(write_curve_file(curve, 256, path("C.MAP").c_str()), 0);
    EXPECT_EQ(read("C.MAP").size(), 800u);
    ASSERT_EQ(read_curve_file(path("C.MAP").c_str(), back, 256), 0);
    EXPECT_EQ(std::memcmp(curve, back, 256), 0);
}

TEST_F(CurveFilesTest, ReadsNumbersLikeScanf) {
    struct Case {
        const char* what;
        std::string text;
        // Entries 9 and 10 lie on either side of the end of a ten-number file, and 255 shows how
        // the curve is filled up. In the low-8-bits case three numbers precede the run from 0, so
        // entry 9 is 6, entry 10 is 7 and entry 255 is 252, or FC. The third entry, from the
        // overlong number, is not compared.
        uint8_t want[4];    // entries 0, 9, 10, 255
    } cases[] = {
        {"lower case, all on one line", hex_numbers(256, 0, true), {0x00, 0x09, 0x0A, 0xFF}},
        {"upper case with tabs and CR LF", "0A\t0B\r\n0C\r\n" + hex_numbers(253, 0x0D), {0xA, 0x13, 0x14, 0x09}},
        {"300 numbers: the first 256", hex_numbers(300, 1), {1, 10, 11, 0}},
        {"10 numbers: the tenth repeats", hex_numbers(10, 0x20), {0x20, 0x29, 0x29, 0x29}},
        {"low 8 bits kept", "1FF 100 " + std::string("123456789ABCDEF0123456789ab ") + hex_numbers(253),
         {0xFF, 0x06, 0x07, 0xFC}},
        {"a stray character stops", "11 22 33 Q4 55", {0x11, 0x33, 0x33, 0x33}},
        {"no number at all: zeros", "", {0, 0, 0, 0}},
        {"junk only: zeros", std::string("\x01\x02\xff\x80zz", 6), {0, 0, 0, 0}},
        {"sign and 0x prefix", "-1 0x2A +3 " + hex_numbers(253), {0xFF, 0x06, 0x07, 0xFC}},
    };
    for (const Case& c : cases) {
        write("T.MAP", c.text);
        uint8_t curve[256];
        // The filler makes an entry that the reader leaves alone show up, above all in the cases
        // that expect zeros.
        std::memset(curve, 0x5A, sizeof curve);
        ASSERT_EQ(read_curve_file(path("T.MAP").c_str(), curve, 256), 0) << c.what;
        EXPECT_EQ(curve[0], c.want[0]) << c.what;
        EXPECT_EQ(curve[9], c.want[1]) << c.what;
        EXPECT_EQ(curve[10], c.want[2]) << c.what;
        EXPECT_EQ(curve[255], c.want[3]) << c.what;
    }
}

TEST_F(CurveFilesTest, FilterValuesAreClamped) {
    struct Case {
        const char* what;
        std::string text;
        // The clamp has to come before the value is narrowed to 16 bits: -65531 cut to its low 16
        // bits would be 5 and 65531 would be -5, not the -99 and 99 expected here.
        int16_t want[9];
    } cases[] = {
        {"clamp", "-120 0 0 0 100 0 0 0 5", {-99, 0, 0, 0, 99, 0, 0, 0, 5}},
        {"huge numbers keep their sign", "99999999999999999999999 -65531 65531 +7 1 2 3 4 5 6 7",
         {99, -99, 99, 7, 1, 2, 3, 4, 5}},
        // 19 digits: more than a 64-bit value can take once more digits follow.
        {"nineteen digits", "9999999999999999999 -9999999999999999999 1 2 3 4 5 6 7",
         {99, -99, 1, 2, 3, 4, 5, 6, 7}},
        {"few numbers repeat the last", "1\n-2\n", {1, -2, -2, -2, -2, -2, -2, -2, -2}},
        {"stray character", "1 2 x3 4", {1, 2, 2, 2, 2, 2, 2, 2, 2}},
        {"empty file: zeros", "", {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        write("T.FIL", c.text);
        int16_t filter[9];
        // 55 is within the allowed range but is no expected value, so an entry left unwritten
        // fails the comparison.
        for (int16_t& v : filter) v = 55;
        ASSERT_EQ(read_filter_file(filter, 9, path("T.FIL").c_str()), 0) << c.what;
        for (int i = 0; i < 9; ++i) EXPECT_EQ(filter[i], c.want[i]) << c.what << " " << i;
    }
}

TEST_F(CurveFilesTest, HostileFilesEndQuickly) {
    // A long run of digits and a file of binary junk.
    write("D.MAP", std::string(4 << 20, '7'));
    std::string junk(1 << 20, '\0');
    // The shift term changes the pattern every 128 bytes, so the junk does not simply repeat with
    // a period of 256.
    for (size_t i = 0; i < junk.size(); ++i) junk[i] = char(i * 131 + (i >> 7));
    write("J.FIL", junk);
    uint8_t curve[256];
    int16_t filter[9];
    EXPECT_EQ(read_curve_file(path("D.MAP").c_str(), curve, 256), 0);
    // The four million digits are one number; its low 8 bits are 77 hex, and as the only number it
    // also fills the entries up to 255.
    EXPECT_EQ(curve[0], 0x77);
    EXPECT_EQ(curve[255], 0x77);
    EXPECT_EQ(read_filter_file(filter, 9, path("J.FIL").c_str()), 0);
    for (int16_t v : filter) EXPECT_TRUE(v >= -99 && v <= 99);
}

TEST_F(CurveFilesTest, UnreadableFilesFailAndKeepTheObject) {
    uint8_t curve[256];
    std::memset(curve, 9, sizeof curve);
    int16_t filter[9] = {4, 4, 4, 4, 4, 4, 4, 4, 4};
    // A folder opens but cannot be read: the stream's error ends the load.
    fs::create_directory(folder / "DIR.MAP");
    EXPECT_EQ(read_curve_file(path("DIR.MAP").c_str(), curve, 256), 16);
    EXPECT_EQ(read_filter_file(filter, 9, path("DIR.MAP").c_str()), 16);
    // A missing file after start-up is the reading error, shown until a key.
    queue("key Enter\nkey Enter\n");
    EXPECT_EQ(read_curve_file(path("NONE.MAP").c_str(), curve, 256), 16);
    EXPECT_EQ(read_filter_file(filter, 9, path("NONE.FIL").c_str()), 16);
    // The four failed loads must leave the caller's arrays as they were, so a user's current curve
    // and filter survive a bad file name.
    EXPECT_EQ(curve[0], 9);
    EXPECT_EQ(filter[0], 4);
    EXPECT_FALSE(shell.fatal_error_seen);
}

TEST_F(CurveFilesTest, MissingDefaultIsFatalAndNamesThePaddedField) {
    fs::path old = fs::current_path();
    // The default names carry no folder, so they are looked up in the current one. The old folder
    // is put back before the expectations below.
    fs::current_path(folder);
    write("DEFAULT.AVG", "");  // present: opened by the name without the blank
    curve_files.loading_defaults = 1;
    uint8_t curve[256];
    testing::internal::CaptureStderr();
    EXPECT_EQ(read_curve_file("DEFAULT.AVG ", curve, 256), 0);
    EXPECT_EQ(read_curve_file("DEFAULT.THR ", curve, 256), 16);
    std::string err = testing::internal::GetCapturedStderr();
    curve_files.loading_defaults = 0;
    fs::current_path(old);
    EXPECT_TRUE(shell.fatal_error_seen);
    // Two blanks stand before "Not": the name is printed with its own trailing blank, followed by
    // the blank of the message.
    EXPECT_NE(err.find("ERROR - File DEFAULT.THR  Not Found"), std::string::npos) << err;
    EXPECT_EQ(err.find("DEFAULT.AVG"), std::string::npos) << err;
}

TEST_F(CurveFilesTest, FailedSaveKeepsTheOldFile) {
    uint8_t old_curve[256], new_curve[256];
    // i and 255 - i are never equal, since their sum is odd, so old and new curves differ in every
    // entry.
    for (int i = 0; i < 256; ++i) old_curve[i] = uint8_t(i), new_curve[i] = uint8_t(255 - i);
    ASSERT_EQ(write_curve_file(old_curve, 256, path("KEEP.MAP").c_str()), 0);
    std::string before = read("KEEP.MAP");

    // Files may grow to 400 bytes only: the write of 800 fails half-way.
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    // Only the soft limit is lowered; the hard limit stays, which lets the process raise it again
    // afterwards.
    small.rlim_cur = 400;
    // By default SIGXFSZ ends the process. Ignored, it lets the oversized write return an error
    // that the save can handle.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    uint16_t result = write_curve_file(new_curve, 256, path("KEEP.MAP").c_str());
    // Restored before any expectation runs, since the limit covers the whole process and would
    // also cut short a test log written to a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_EQ(result, 1);
    EXPECT_EQ(read("KEEP.MAP"), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
        << "the unfinished file was left behind";
    // A folder that does not exist: nothing can be created.
    EXPECT_EQ(write_curve_file(new_curve, 256, path("NO/X.MAP").c_str()), 1);
}

TEST_F(CurveFilesTest, FullDiskWritesNothing) {
    uint8_t curve[256] = {};
    write("OLD.MAP", "kept");
    platform::set_simulated_disk_full(true);
    queue("key Enter\nkey Enter\n");
    EXPECT_EQ(write_curve_file(curve, 256, path("OLD.MAP").c_str()), 1);
    // The buffer is checked between the two saves, so the text must come from the refused
    // overwrite of an existing file.
    EXPECT_STREQ(message_buffer, "ERROR - Insufficient Disk Space");
    EXPECT_EQ(write_curve_file(curve, 256, path("NEW.MAP").c_str()), 1);
    platform::set_simulated_disk_full(false);
    // The refusal must come before the target is opened for writing, or the four old bytes would
    // be lost.
    EXPECT_EQ(read("OLD.MAP"), "kept");
    EXPECT_FALSE(fs::exists(folder / "NEW.MAP"));
}

TEST_F(CurveFilesTest, MatrixPanelCells) {
    const int16_t values[9] = {-99, 0, 0, 0, 99, 0, 0, 0, 5};
    show_matrix(values, 3, "%3d");
    const uint8_t* screen = platform::screen_pixels();
    // Rows and columns count from 1 in cells of 8 x 16 pixels: row 6, column 5 starts at pixel
    // (32, 80), the panel's top left corner. One pixel in the foreground color is enough to call a
    // cell inked.
    auto cell_inked = [&](int row, int column) {
        for (int y = (row - 1) * 16; y < row * 16; ++y)
            for (int x = (column - 1) * 8; x < column * 8; ++x)
                if (screen[y * 640 + x] == foreground_color) return true;
        return false;
    };
    // Non-blank cells of rows 6..8, columns 5..17.
    const char* want[3] = {
        // 5   6   7   8   9  10  11  12  13  14  15  16  17
        ".XXX...X...X.",
        "...X..XX...X.",
        "...X...X...X.",
    };
    // Each value is three cells wide with a blank cell before it, so -99 fills columns 6 to 8 and
    // a lone 0 inks only column 12 or 16.
    for (int i = 0; i < 3; ++i)
        for (int c = 5; c <= 17; ++c)
            EXPECT_EQ(cell_inked(6 + i, c), want[i][c - 5] == 'X') << "row " << 6 + i << " col " << c;
    // The panel (32, 80)-(135, 127) with its outline one pixel outside.
    EXPECT_EQ(screen[79 * 640 + 31], foreground_color);
    EXPECT_EQ(screen[128 * 640 + 136], foreground_color);
    // The panel's own corner pixels stay 0, which shows that the outline does not run over the
    // panel.
    EXPECT_EQ(screen[80 * 640 + 32], 0);
    EXPECT_EQ(screen[127 * 640 + 135], 0);
}

}  // namespace
