// Extended memory, the directory search and free space, the printer port,
// and the command line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/platform.h"
#include "platform/threads.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

// Restarts the headless platform with the memory size and printer path a test needs; the defaults
// let a test name just what it varies. A failed init is a fatal failure, but ASSERT_TRUE returns
// from this helper alone, so the calling test goes on to its next line.
void fresh(uint32_t memory_kb = DEFAULT_MEMORY_KB, bool no_xms = false,
           const std::string& printer = "LPT1.PRN") {
    Options o;
    o.headless = true;
    o.memory_kb = memory_kb;
    o.no_xms = no_xms;
    o.printer_path = printer;
    ASSERT_TRUE(init(o));
}

// ---- extended memory -------------------------------------------------------

TEST(Xms, AllocationsNeverExceedTheAvailableAmount) {
    // With 10 KB in all, 6 KB leaves 4: a request for 5 would make 11 and is refused, a request
    // for 4 fills the pool exactly, and then even 1 KB is too much.
    fresh(10);
    EXPECT_TRUE(xms_present());
    uint16_t a = xms_allocate(6);
    ASSERT_NE(a, XMS_NO_HANDLE);
    EXPECT_EQ(xms_allocate(5), XMS_NO_HANDLE);
    uint16_t b = xms_allocate(4);
    ASSERT_NE(b, XMS_NO_HANDLE);
    EXPECT_NE(a, b);
    EXPECT_EQ(xms_allocate(1), XMS_NO_HANDLE);
    EXPECT_TRUE(xms_free(a));
    EXPECT_FALSE(xms_free(a));  // twice
    EXPECT_FALSE(xms_free(0x1234));
    EXPECT_FALSE(xms_free(XMS_NO_HANDLE));
    // The one good free gave its 6 KB back while b still holds 4, so 6 fits again and the total is
    // 10.
    EXPECT_NE(xms_allocate(6), XMS_NO_HANDLE);
}

TEST(Xms, WithoutXmsNothingIsGranted) {
    fresh(DEFAULT_MEMORY_KB, /*no_xms=*/true);
    EXPECT_FALSE(xms_present());
    EXPECT_EQ(xms_allocate(1), XMS_NO_HANDLE);
}

TEST(Xms, TheStartUpProbeFindsTheAmountExactly) {
    // Allocate and free 1, 2, 3 ... KB up to the first refusal, as start-up
    // does; blocks get no memory until used, so this is cheap.
    for (uint32_t available : {2u, 1000u, DEFAULT_MEMORY_KB}) {
        fresh(available);
        // k stops at the first refused size, so k - 1 is the largest size granted: with 2 KB
        // available, 1 and 2 succeed, 3 is refused, and 3 - 1 = 2. The bound ends the loop if no
        // refusal comes; the largest amount it can find is 32767.
        uint32_t k = 1;
        for (; k < 32768; ++k) {
            uint16_t h = xms_allocate(k);
            if (h == XMS_NO_HANDLE) break;
            // Freed before the next size is tried, so that each request is measured against the
            // whole amount and not against what earlier ones left.
            ASSERT_TRUE(xms_free(h));
        }
        EXPECT_EQ(k - 1, available);
        // The whole amount is still to be had in one block, so the many small allocations and
        // frees lost nothing.
        EXPECT_NE(xms_allocate(available), XMS_NO_HANDLE);
    }
}

// One row of the bounds table: a range in a 2048-byte block and whether a move there must succeed.
// The stream operator lets a failing row show its numbers instead of raw bytes.
struct MoveCase {
    uint32_t offset, length;
    bool ok;
    friend std::ostream& operator<<(std::ostream& o, const MoveCase& c) {
        return o << "offset " << c.offset << " length " << c.length;
    }
};

class XmsMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(XmsMoves, StayInsideTheBlock) {
    fresh();
    uint16_t h = xms_allocate(2);  // 2048 bytes
    // Larger than the block, so that the rows just past its end still stay inside the buffer. The
    // row of length 0xFFFFFFFF does not: it depends on the move being refused before a byte is
    // copied.
    std::vector<uint8_t> buffer(4096, 7);
    const MoveCase& c = GetParam();
    EXPECT_EQ(xms_write(h, c.offset, buffer.data(), c.length), c.ok);
    EXPECT_EQ(xms_read(h, c.offset, buffer.data(), c.length), c.ok);
}

// An empty move exactly at the end, offset 2048, is allowed, while one byte there is not. In the
// last two rows offset plus length wraps to 1 in 32 bits, so a check that simply adds them would
// let both through.
INSTANTIATE_TEST_SUITE_P(Table, XmsMoves,
                         ::testing::Values(MoveCase{0, 2048, true}, MoveCase{2047, 1, true},
                                           MoveCase{2048, 0, true}, MoveCase{2048, 1, false},
                                           MoveCase{0, 2049, false}, MoveCase{1, 2048, false},
                                           MoveCase{0xFFFFFFFFu, 2, false},  // would wrap
                                           MoveCase{2, 0xFFFFFFFFu, false}));

TEST(Xms, BytesComeBackWhereTheyWereWritten) {
    fresh();
    uint16_t h = xms_allocate(64);
    // A second block of the same size, read later at the same offset, shows that a write reaches
    // its own block alone.
    uint16_t other = xms_allocate(64);
    // The buffer starts as 0xEE, so the zeros expected from the first read must come from the
    // block and not from the buffer.
    std::vector<uint8_t> row(1000), back(1000, 0xEE);
    for (size_t i = 0; i < row.size(); ++i) row[i] = uint8_t(i * 13);
    ASSERT_TRUE(xms_read(h, 5000, back.data(), 1000));  // never written: zeros
    EXPECT_EQ(back, std::vector<uint8_t>(1000, 0));
    ASSERT_TRUE(xms_write(h, 5000, row.data(), 1000));
    ASSERT_TRUE(xms_read(h, 5000, back.data(), 1000));
    EXPECT_EQ(back, row);
    // Offset 6000 is the first byte after the written range 5000..5999, so a write one byte too
    // long would show here.
    ASSERT_TRUE(xms_read(h, 6000, back.data(), 1));
    EXPECT_EQ(back[0], 0);
    ASSERT_TRUE(xms_read(other, 5000, back.data(), 1000));
    EXPECT_EQ(back, std::vector<uint8_t>(1000, 0));
    EXPECT_FALSE(xms_write(0x4321, 0, row.data(), 1));
    EXPECT_FALSE(xms_read(0x4321, 0, back.data(), 1));
}

// Readying memory ahead of a load changes no byte: neither what was written
// nor the zeros of a fresh block, on one thread or many, with ranges that
// start inside a page and run to the block's end.
TEST(Xms, ReadyingMemoryKeepsWhatTheBlockHolds) {
    const uint32_t kb = 5 * 1024;  // more than two large pages
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        // Twice the block size, 10240 KB, because the written block and the untouched one are held
        // together and fill the pool exactly.
        fresh(2 * kb);
        set_thread_count(threads);
        const uint16_t h = xms_allocate(kb);
        const uint16_t untouched = xms_allocate(kb);
        const uint32_t size = kb * 1024;
        std::vector<uint8_t> row(3000), back(3000);
        for (size_t i = 0; i < row.size(); ++i) row[i] = uint8_t(i * 7 + 1);
        ASSERT_TRUE(xms_write(h, 4000, row.data(), 3000));
        // The range runs from 1234 to the last byte and so covers the written bytes 4000..6999,
        // which must survive.
        EXPECT_TRUE(xms_prepare(h, 1234, size - 1234));
        EXPECT_TRUE(xms_prepare(untouched, 0, size));
        // An empty range at the very end is accepted. The next call ends at size - 10 + 11, one
        // byte past the block, and is refused.
        EXPECT_TRUE(xms_prepare(h, size, 0));
        EXPECT_FALSE(xms_prepare(h, size - 10, 11));
        EXPECT_FALSE(xms_prepare(0x4321, 0, 1));
        ASSERT_TRUE(xms_read(h, 4000, back.data(), 3000));
        EXPECT_EQ(back, row);
        for (uint32_t at : {0u, 3000u, 7000u, size - 3000}) {
            ASSERT_TRUE(xms_read(untouched, at, back.data(), 3000));
            EXPECT_EQ(back, std::vector<uint8_t>(3000, 0)) << at;
        }
        ASSERT_TRUE(xms_read(h, size - 3000, back.data(), 3000));
        EXPECT_EQ(back, std::vector<uint8_t>(3000, 0));
        set_thread_count(0);
    }
}

// Writes of zeros are skipped where the block is known to be zero; they must
// still clear bytes written before, and a block freed and allocated again
// starts clear.
TEST(Xms, ZerosClearWhatWasWrittenBefore) {
    fresh();
    uint16_t h = xms_allocate(8);
    const std::vector<uint8_t> zeros(600, 0), ones(600, 1);
    std::vector<uint8_t> back(600, 0xEE);
    ASSERT_TRUE(xms_write(h, 2000, zeros.data(), 600));  // nothing written yet
    ASSERT_TRUE(xms_write(h, 1000, ones.data(), 600));
    // The zeros cover 1300..1899 and the ones 1000..1599, so they overlap in 1300..1599. The read
    // back from 1000 must give 300 ones followed by 300 zeros; skipping this write as a write of
    // zeros would leave 600 ones.
    ASSERT_TRUE(xms_write(h, 1300, zeros.data(), 600));  // half over the ones
    ASSERT_TRUE(xms_read(h, 1000, back.data(), 600));
    EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.begin() + 300), std::vector<uint8_t>(300, 1));
    EXPECT_EQ(std::vector<uint8_t>(back.begin() + 300, back.end()), std::vector<uint8_t>(300, 0));
    // Bytes 1000..1299 still hold ones when the block is freed, so the read after the new
    // allocation would show them if they were carried over.
    ASSERT_TRUE(xms_free(h));
    h = xms_allocate(8);
    ASSERT_TRUE(xms_read(h, 1000, back.data(), 600));
    EXPECT_EQ(back, zeros);
}

// A clear zeroes what was written in its range and nothing beyond it, also
// when it ends short of the last byte written; a range past the block is
// refused like a write.
TEST(Xms, ClearZeroesItsRangeOnly) {
    fresh();
    uint16_t h = xms_allocate(8);
    const std::vector<uint8_t> ones(3000, 1);
    std::vector<uint8_t> back(3000, 0xEE);
    ASSERT_TRUE(xms_write(h, 1000, ones.data(), 3000));
    ASSERT_TRUE(xms_clear(h, 1500, 1000));  // the middle
    // 3500 + 4692 = 8192, exactly the size of the 8 KB block, while the ones end at 3999.
    ASSERT_TRUE(xms_clear(h, 3500, 4692));  // the end, past the last byte written
    ASSERT_TRUE(xms_read(h, 1000, back.data(), 3000));
    for (size_t i = 0; i < back.size(); ++i) {
        // back[i] is block offset 1000 + i: the clear of 1500..2499 shows at 500..1499, and the
        // clear from 3500 on shows from 2500.
        const bool cleared = (i >= 500 && i < 1500) || i >= 2500;
        ASSERT_EQ(back[i], cleared ? 0 : 1) << i;
    }
    // Written again after the clear: the bytes are there.
    ASSERT_TRUE(xms_write(h, 3600, ones.data(), 10));
    // Offset 3600 lies in the range just cleared; a block that still took that range for zero
    // would give zeros here.
    ASSERT_TRUE(xms_read(h, 3600, back.data(), 10));
    EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.begin() + 10), std::vector<uint8_t>(10, 1));
    // 8000 + 193 = 8193, one byte more than the block holds.
    EXPECT_FALSE(xms_clear(h, 8000, 193));
    EXPECT_FALSE(xms_clear(0x4321, 0, 1));
}

// ---- files -------------------------------------------------------------------

class InScratchDir : public ::testing::Test {
protected:
    fs::path old_dir, dir;
    // The process id in the name keeps runs at the same time apart, and what an earlier run with
    // that id left is removed first. The directory is entered before the platform starts, as the
    // default printer path is relative.
    void SetUp() override {
        old_dir = fs::current_path();
        dir = fs::temp_directory_path() / ("quillora_platform_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::current_path(dir);
        fresh();
    }
    // Leaves the directory before removing it, so that the process does not stay in a working
    // directory that is gone.
    void TearDown() override {
        fs::current_path(old_dir);
        fs::remove_all(dir);
    }
    static void touch(const std::string& name, const std::string& bytes = "x") {
        std::ofstream(name, std::ios::binary) << bytes;
    }
    // Gives the file's bytes unchanged, zeros included; a file that cannot be opened gives an
    // empty string.
    static std::string read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

using Files = InScratchDir;

TEST_F(Files, FindListsOrdinaryShortNamesByExtensionAnyCase) {
    // 12345678.PCX has the longest base name that is listed, eight characters; TOOLONGNA has nine.
    // The others left out have a four-letter extension, an empty base name, a second dot, no
    // extension or a different one.
    for (const char* name : {"A.PCX", "b.pcx", "MIXED.PcX", "12345678.PCX", "TOOLONGNA.PCX", "X.PCXX",
                             ".PCX", ".HIDDEN.PCX", "TWO.DOT.PCX", "NOEXT", "Z.TXT", "PCX"})
        touch(name);
    fs::create_directory("DIR.PCX");
    fs::create_symlink("A.PCX", "LINK.PCX");    // a link to a file is a file
    fs::create_symlink("DIR.PCX", "LDIR.PCX");  // a link to a directory is not
    auto found = find_files("*.PCX");
    // Sorted so that the check does not depend on the order of the search. The order is by byte
    // value: digits, then capitals, then small letters, which puts b.pcx last.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"12345678.PCX", "A.PCX", "LINK.PCX", "MIXED.PcX", "b.pcx"}));
    EXPECT_EQ(find_files("*.txt"), (std::vector<std::string>{"Z.TXT"}));
    EXPECT_TRUE(find_files("*.MAP").empty());
}

TEST_F(Files, FreeSpaceAndTheSimulatedFullDisk) {
    // Needs some real free space on the disk that holds the scratch directory.
    EXPECT_GT(free_clusters(), 0u);
    set_simulated_disk_full(true);
    EXPECT_EQ(free_clusters(), 0u);
    set_simulated_disk_full(false);
    EXPECT_GT(free_clusters(), 0u);
    // The same switch given as a start-up option, with the platform started anew.
    Options o;
    o.headless = true;
    o.disk_full = true;
    ASSERT_TRUE(init(o));
    EXPECT_EQ(free_clusters(), 0u);
}

// ---- printer port --------------------------------------------------------------

using Printer = InScratchDir;

TEST_F(Printer, BytesAreAppendedToTheFileOpenedOnFirstUse) {
    touch("OUT.PRN", "old");
    // Starts the platform a second time to change the port. SetUp had already started it with the
    // default LPT1.PRN, and that file must not exist, since no byte was printed to it.
    fresh(DEFAULT_MEMORY_KB, false, "OUT.PRN");
    EXPECT_FALSE(fs::exists("LPT1.PRN"));
    EXPECT_EQ(printer_status(), PRINTER_NOT_BUSY | PRINTER_SELECTED);
    for (uint8_t b : {uint8_t(0x1B), uint8_t('*'), uint8_t(0), uint8_t(0xFF)})
        EXPECT_EQ(printer_print(b), PRINTER_NOT_BUSY | PRINTER_SELECTED);
    key_waiting();  // the program waiting for input: output is flushed
    // The length is given because the text holds a zero byte, at which a plain literal would end:
    // 3 bytes of "old" and 4 printed make 7.
    EXPECT_EQ(read("OUT.PRN"), std::string("old\x1B*\0\xFF", 7));
    shutdown();
}

TEST_F(Printer, DefaultPortIsAFileInTheWorkingDirectory) {
    printer_print('A');
    // No job was ended, so it is shutdown that must bring the byte to the file before it is read.
    shutdown();
    EXPECT_EQ(read("LPT1.PRN"), "A");
}

TEST_F(Printer, UnopenablePathReportsAnIoError) {
    // Two ways a path cannot be opened for writing: its parent directory does not exist, or it is
    // itself a directory.
    for (const std::string& path : {std::string("/nonexistent-dir/lp0"), dir.string()}) {
        fresh(DEFAULT_MEMORY_KB, false, path);
        EXPECT_NE(printer_status() & PRINTER_IO_ERROR, 0) << path;
        EXPECT_NE(printer_print('A') & PRINTER_IO_ERROR, 0) << path;
    }
}

// ---- command line --------------------------------------------------------------

struct OptionCase {
    // The arguments without the program name, which the test puts in front.
    std::vector<std::string> args;
    int code;  // -1: go on
    friend std::ostream& operator<<(std::ostream& o, const OptionCase& c) {
        for (const auto& a : c.args) o << a << ' ';
        return o;
    }
};

class CommandLine : public ::testing::TestWithParam<OptionCase> {};

TEST_P(CommandLine, ReturnsTheExitCodeOrGoesOn) {
    std::vector<std::string> args = {"quillora"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    // The pointers lead into the strings of args, so args must be complete before they are taken
    // and stay unchanged until parsing is done. No null pointer follows the last one; the parser
    // has to go by the count.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    Options o;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    int code = parse_options(int(argv.size()), argv.data(), o);
    std::string out = ::testing::internal::GetCapturedStdout();
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, GetParam().code);
    if (code == 2) {
        // One line that says what was wrong, then the hint; not the usage.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
        EXPECT_EQ(err.find("usage:"), std::string::npos) << err;
        const std::string hint = "\nTry 'quillora --help' for more information.\n";
        // The size is compared first because the subtraction would wrap for a text shorter than
        // the hint. The hint's leading newline ends the error line, so "longer than" also demands
        // that some message stands before it.
        EXPECT_TRUE(err.size() > hint.size() && err.compare(err.size() - hint.size(), hint.size(), hint) == 0)
            << err;
    }
    if (code == 0) {
        EXPECT_FALSE(out.empty());
    }
}

// A word without dashes is an image name, and so is anything after "--", even with a leading dash.
// 4194304 KB is 2^32 bytes, the first amount that 32 bits cannot count. "3x" is refused although
// it begins with a digit, and the format is taken in capitals too.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLine,
    ::testing::Values(OptionCase{{}, -1}, OptionCase{{"--headless", "--no-mouse", "--no-xms", "--disk-full"}, -1},
                      OptionCase{{"--help"}, 0}, OptionCase{{"--version"}, 0},
                      OptionCase{{"--bogus"}, 2}, OptionCase{{"-h"}, 0},
                      // One image may be named; a second is refused.
                      OptionCase{{"headless"}, -1}, OptionCase{{"A.PCX", "B.PCX"}, 2},
                      OptionCase{{"--", "-odd name.pcx"}, -1}, OptionCase{{"-x"}, 2},
                      OptionCase{{"--script"}, 2}, OptionCase{{"--screenshot", ""}, 2},
                      OptionCase{{"--scale", "0"}, 2}, OptionCase{{"--scale", "3x"}, 2},
                      OptionCase{{"--scale", "17"}, 2}, OptionCase{{"--memory", "0"}, 2},
                      OptionCase{{"--memory", "-5"}, 2}, OptionCase{{"--memory", "4194304"}, 2},
                      OptionCase{{"--memory", "65535"}, -1}, OptionCase{{"--printer"}, 2},
                      OptionCase{{"--convert", "a.pcx", "-", "--to", "PNG"}, -1},
                      OptionCase{{"--to", "png"}, 2}, OptionCase{{"--convert", "a", "b", "--to"}, 2}));

// Every value out of its range names the range, so that the line alone
// says what to type.
TEST(CommandLineValues, BadValuesSayTheRange) {
    // A value that was given is quoted in the message; a missing one is reported as "none". The
    // last two rows are not about a value and name no range.
    const struct {
        std::vector<std::string> args;
        const char* first_line;
    } cases[] = {
        {{"--scale", "20"}, "quillora: bad value for --scale: '20' (1..16)"},
        {{"--scale"}, "quillora: bad value for --scale: none (1..16)"},
        {{"--memory", "0"}, "quillora: bad value for --memory: '0' (1..4194303)"},
        {{"--undo-memory", "65537"}, "quillora: bad value for --undo-memory: '65537' (0..65536)"},
        {{"--undo-memory", "-1"}, "quillora: bad value for --undo-memory: '-1' (0..65536)"},
        {{"--convert", "a", "b", "--to", "jpg"}, "quillora: bad value for --to: 'jpg' (pgm, png or pcx)"},
        {{"--to", "png"}, "quillora: --to goes with --convert"},
        {{"--bogus"}, "quillora: unknown option --bogus"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"quillora"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        Options o;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(parse_options(int(argv.size()), argv.data(), o), 2) << c.first_line;
        const std::string err = ::testing::internal::GetCapturedStderr();
        // Compares the text up to the first newline, so the hint after it does not matter here;
        // the table test above checks that.
        EXPECT_EQ(err.substr(0, err.find('\n')), c.first_line);
    }
}

TEST(CommandLineValues, AreStored) {
    const char* args[] = {"quillora", "--headless", "--script", "s.txt", "--screenshot", "o.png",
                          "--scale",  "2",          "--memory", "100",   "--printer",    "/dev/null",
                          "--no-mouse", "--no-xms", "--disk-full"};
    Options o;
    // 15 is the number of entries in args and must change with them. The cast is needed because
    // the parser takes plain char pointers; these lead to literals, so it must not write through
    // them.
    ASSERT_EQ(parse_options(15, const_cast<char**>(args), o), -1);
    EXPECT_TRUE(o.headless && o.no_mouse && o.no_xms && o.disk_full);
    EXPECT_EQ(o.script_path, "s.txt");
    EXPECT_EQ(o.screenshot_path, "o.png");
    EXPECT_EQ(o.scale, 2);
    EXPECT_EQ(o.memory_kb, 100u);
    EXPECT_EQ(o.printer_path, "/dev/null");
    EXPECT_EQ(o.convert_to, "");
    // The image name stands between options: its spaces and path must be kept, and --scale after
    // it must still be read.
    const char* with_image[] = {"quillora", "--headless", "/some/where/a long name.pcx", "--scale", "2"};
    Options p;
    ASSERT_EQ(parse_options(5, const_cast<char**>(with_image), p), -1);
    EXPECT_EQ(p.open_path, "/some/where/a long name.pcx");
    EXPECT_EQ(p.scale, 2);
}

TEST(CommandLineValues, VersionLine) {
    const char* args[] = {"quillora", "--version"};
    Options o;
    ::testing::internal::CaptureStdout();
    parse_options(2, const_cast<char**>(args), o);
    // The exact text with its newline, so a new version number has to be changed here as well.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "quillora 1.0\n");
}

}  // namespace
