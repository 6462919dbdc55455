// Writing PCX files: the run-length encoding, the header and palette, saved
// areas, round trips through the reader, and saves that fail.
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "pcx/pcx_report.h"
#include "pcx_files.h"
#include "platform/platform.h"
#include "platform/threads.h"
#include "shell/shell.h"
#include "ui/messages.h"

namespace pcxtest {
namespace {

struct EncodeCase {
    const char* what;
    std::vector<uint8_t> row;
    std::vector<uint8_t> encoded;
};

std::vector<uint8_t> repeat(int n, uint8_t v) { return std::vector<uint8_t>(size_t(n), v); }

class PcxEncode : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(PcxEncode, WritesRunsAndEscapesHighSingles) {
    const EncodeCase& c = GetParam();
    std::vector<uint8_t> out(2 * c.row.size() + 1, 0xEE);
    size_t n = encode_pcx_row_to(c.row.data(), uint16_t(c.row.size()), out.data());
    out.resize(n);
    EXPECT_EQ(out, c.encoded);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PcxEncode,
    ::testing::Values(
        EncodeCase{"hundred", repeat(100, 37), {0xC0 + 63, 37, 0xC0 + 37, 37}},
        EncodeCase{"mixed", {0, 0, 200, 5}, {0xC2, 0, 0xC1, 200, 5}},
        EncodeCase{"pair", {7, 7}, {0xC2, 7}},
        EncodeCase{"highSingles", {0xC0, 0xFF, 0xBF}, {0xC1, 0xC0, 0xC1, 0xFF, 0xBF}},
        EncodeCase{"exactly63", repeat(63, 250), {0xFF, 250}},
        EncodeCase{"sixtyFourLow", repeat(64, 1), {0xFF, 1, 1}},
        EncodeCase{"sixtyFourHigh", repeat(64, 0xC3), {0xFF, 0xC3, 0xC1, 0xC3}},
        EncodeCase{"worstCase", {0xC0, 0xC1, 0xC0, 0xC1}, {0xC1, 0xC0, 0xC1, 0xC1, 0xC1, 0xC0, 0xC1, 0xC1}},
        EncodeCase{"empty", {}, {}}),
    [](const auto& param_info) { return std::string(param_info.param.what); });

TEST(PcxEncodeRoundTrip, DecodesBackToTheSameRow) {
    std::mt19937 rng(7);
    for (int trial = 0; trial < 50; ++trial) {
        const uint16_t width = uint16_t(1 + rng() % 2048);
        std::vector<uint8_t> row(width);
        // Runs of random lengths, so both runs and singles occur.
        for (size_t i = 0; i < row.size();) {
            const size_t n = std::min<size_t>(row.size() - i, 1 + rng() % (rng() % 2 ? 2 : 150));
            std::fill_n(row.begin() + long(i), n, uint8_t(rng()));
            i += n;
        }
        std::vector<uint8_t> encoded(2 * width);
        encoded.resize(encode_pcx_row_to(row.data(), width, encoded.data()));
        std::FILE* f = fmemopen(encoded.data(), encoded.size(), "rb");
        std::vector<uint8_t> back(width);
        ASSERT_TRUE(decode_pcx_row(f, back.data(), width, width));
        EXPECT_EQ(std::fgetc(f), EOF) << "the encoding is exactly one row";
        std::fclose(f);
        ASSERT_EQ(back, row) << "width " << width;
    }
}

using PcxWriter = PcxTest;

std::vector<std::vector<uint8_t>> random_image(int w, int d, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(d), std::vector<uint8_t>(static_cast<size_t>(w)));
    // Random bytes, one in four repeating its left neighbour, so that runs
    // and high single bytes both occur.
    for (auto& r : rows)
        for (size_t x = 0; x < r.size(); ++x)
            r[x] = x > 0 && rng() % 4 == 0 ? r[x - 1] : uint8_t(rng());
    return rows;
}

TEST_F(PcxWriter, WritesTheHeaderRowsAndGrayPalette) {
    put_image({{255, 255, 55, 250, 1}}, 5);
    ASSERT_EQ(pcx_write(path("OUT.PCX").c_str(), 0, 4, 2, 1), 0);
    const std::string s = read_file(folder / "OUT.PCX");
    ASSERT_EQ(s.size(), 128u + 5 + 769);

    auto byte = [&](size_t at) { return uint8_t(s[at]); };
    auto word = [&](size_t at) { return uint16_t(byte(at) | byte(at + 1) << 8); };
    EXPECT_EQ(byte(0), 10);
    EXPECT_EQ(byte(1), 5);
    EXPECT_EQ(byte(2), 1);
    EXPECT_EQ(byte(3), 8);
    EXPECT_EQ(word(4), 0);
    EXPECT_EQ(word(6), 0);
    EXPECT_EQ(word(8), 3);
    EXPECT_EQ(word(10), 0);
    EXPECT_EQ(word(12), 640);
    EXPECT_EQ(word(14), 480);
    EXPECT_EQ(byte(65), 1);
    EXPECT_EQ(word(66), 4);
    EXPECT_EQ(word(68), 1);
    for (size_t at : {16, 63, 64, 70, 127}) EXPECT_EQ(byte(at), 0) << at;

    const std::vector<uint8_t> row(s.begin() + 128, s.begin() + 133);
    EXPECT_EQ(row, (std::vector<uint8_t>{0xC2, 0, 0xC1, 200, 5}));
    EXPECT_EQ(byte(133), 12);
    for (int k = 0; k < 768; ++k) ASSERT_EQ(byte(134 + k), k / 3);
}

TEST_F(PcxWriter, SavesAnOddWidthWithoutPadding) {
    put_image(random_image(301, 7, 1), 301);
    ASSERT_EQ(pcx_write(path("ODD.PCX").c_str(), 0, 301, 2, 7), 0);
    const std::string s = read_file(folder / "ODD.PCX");
    EXPECT_EQ(uint8_t(s[66]) | uint8_t(s[67]) << 8, 301);
    EXPECT_EQ(uint8_t(s[8]) | uint8_t(s[9]) << 8, 300);
    // Each row decodes from exactly 301 bytes, back to back.
    std::FILE* f = fmemopen(const_cast<char*>(s.data()), s.size() - 769, "rb");
    std::fseek(f, 128, SEEK_SET);
    uint8_t row[301];
    for (int r = 0; r < 7; ++r) ASSERT_TRUE(decode_pcx_row(f, row, 301, 301));
    EXPECT_EQ(std::fgetc(f), EOF);
    std::fclose(f);
}

TEST_F(PcxWriter, RoundTripsThroughTheReader) {
    struct Case {
        uint16_t image_width, image_depth, x, width, y, depth;
    } cases[] = {
        {640, 480, 0, 640, 0, 480},   // the whole image
        {640, 480, 100, 50, 30, 20},  // a selected area
        {2048, 3, 2047, 1, 2, 1},     // the last column
        {301, 9, 0, 301, 0, 9},       // odd width
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.depth));
        open_store();
        const auto image = random_image(c.image_width, c.image_depth, c.width);
        put_image(image, c.image_width);
        ASSERT_EQ(pcx_write(path("RT.PCX").c_str(), c.x, c.width, uint16_t(2 + c.y), c.depth), 0);
        const std::string s = read_file(folder / "RT.PCX");
        EXPECT_EQ(uint8_t(s[8]) | uint8_t(s[9]) << 8, c.width - 1);
        EXPECT_EQ(uint8_t(s[10]) | uint8_t(s[11]) << 8, c.depth - 1);

        ASSERT_EQ(load_file("RT.PCX"), 0);
        EXPECT_EQ(store_layout.image_width, c.width);
        EXPECT_EQ(store_layout.image_depth, c.depth);
        for (uint16_t y = 0; y < c.depth; ++y) {
            auto row = stored_row(uint16_t(2 + y));
            ASSERT_TRUE(std::equal(row.begin(), row.begin() + c.width,
                                   image[c.y + y].begin() + c.x))
                << "row " << y;
        }
    }
}

// The save reads and encodes rows in groups while it writes the ones
// before; a group is bounded by bytes, so a wide image keeps a few
// megabytes in flight, while images up to 4096 wide keep groups of 256 rows.
TEST(PcxSaveGroups, HoldAFewMegabytesAtAnyWidth) {
    for (uint32_t width : {1u, 592u, 2048u, 4096u, 4097u, 8000u, 20000u, 65535u}) {
        SCOPED_TRACE(width);
        EXPECT_LE(pcx_save_bytes_in_flight(width), size_t(16) << 20);
        EXPECT_GE(pcx_group_rows(width), 1u);
        if (width <= 4096) {
            EXPECT_EQ(pcx_group_rows(width), 256u);
        }
    }
}

// Wide and deep saves, with groups that end inside the image and a last
// one that is partly filled, and an area that starts inside the rows: the
// bytes are the header, each row encoded on its own, and the palette,
// whatever the number of threads.
TEST_F(PcxWriter, WideSavesGiveTheSameBytesAsRowByRowEncoding) {
    struct Case {
        uint16_t width, depth;
        uint16_t x = 0, area_width = 0;  // 0: the whole width
    } cases[] = {{2048, 600}, {20000, 121}, {65533, 37},  // put_image keeps a 16-bit stride
                 {2048, 600, 37, 1000}};
    for (const Case& c : cases) {
        const uint16_t w = c.area_width ? c.area_width : c.width;
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(c.depth) + " from " +
                     std::to_string(c.x));
        open_store(8192);
        const auto image = random_image(c.width, c.depth, c.depth);
        put_image(image, c.width);
        std::string expected;
        std::vector<uint8_t> gray(w), encoded(2 * size_t(w));
        for (const auto& row : image) {
            for (size_t x = 0; x < w; ++x) gray[x] = uint8_t(255 - row[c.x + x]);
            const size_t n = encode_pcx_row_to(gray.data(), w, encoded.data());
            expected.append(reinterpret_cast<const char*>(encoded.data()), n);
        }
        for (unsigned threads : {1u, 3u, 16u}) {
            platform::set_thread_count(threads);
            ASSERT_EQ(pcx_write(path("WIDE.PCX").c_str(), c.x, w, store_layout.top_row, c.depth), 0);
            const std::string s = read_file(folder / "WIDE.PCX");
            ASSERT_EQ(s.size(), 128 + expected.size() + 769) << threads << " threads";
            EXPECT_TRUE(s.compare(128, expected.size(), expected) == 0) << threads << " threads";
        }
        platform::set_thread_count(0);
    }
}

// A failed save never changes the file it would replace and leaves no
// temporary file behind.
struct PcxFailedSave : PcxWriter {
    const std::string old_bytes = "an older file that must survive";
    void SetUp() override {
        PcxWriter::SetUp();
        put_image(random_image(640, 480, 3), 640);
    }
    std::vector<std::string> listing() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(PcxFailedSave, OntoADirectory) {
    fs::create_directory(folder / "DIR.PCX");
    EXPECT_EQ(pcx_write(path("DIR.PCX").c_str(), 0, 640, 2, 480), ERR_WRITING_FILE);
    EXPECT_TRUE(fs::is_directory(folder / "DIR.PCX"));
    EXPECT_EQ(listing(), std::vector<std::string>{"DIR.PCX"});
}

TEST_F(PcxFailedSave, IntoAFolderThatDoesNotExist) {
    EXPECT_EQ(pcx_write(path("NONE/OUT.PCX").c_str(), 0, 640, 2, 480), ERR_WRITING_FILE);
    EXPECT_TRUE(listing().empty());
}

// Root may write any file, so when the tests run as root the save runs in a
// child process that has become an unprivileged user. The folder is open to
// that user: only the file's own mode stops the save.
TEST_F(PcxFailedSave, OverAReadOnlyFile) {
    write_file(folder / "OLD.PCX", old_bytes);
    fs::permissions(folder / "OLD.PCX", fs::perms::owner_read | fs::perms::group_read |
                                            fs::perms::others_read);
    uint16_t code = 0;
    if (::geteuid() == 0) {
        fs::permissions(folder, fs::perms::all);
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            const bool dropped = ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 &&
                                 ::setuid(65534) == 0;
            ::_exit(dropped ? pcx_write(path("OLD.PCX").c_str(), 0, 640, 2, 480) : 255);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 255) << "could not become an unprivileged user";
        code = uint16_t(WEXITSTATUS(status));
    } else {
        code = pcx_write(path("OLD.PCX").c_str(), 0, 640, 2, 480);
    }
    EXPECT_EQ(code, ERR_WRITING_FILE);
    EXPECT_EQ(read_file(folder / "OLD.PCX"), old_bytes);
    EXPECT_EQ(listing(), std::vector<std::string>{"OLD.PCX"});
}

// A store fault in the middle of a save unwinds it: the temporary goes at
// once, and however the run then ends (a key at the fatal screen, or the
// script used up there) the old file is as it was.
TEST_F(PcxFailedSave, AStoreFaultInTheMiddleLeavesTheOldFile) {
    struct Case {
        const char* what;
        const char* input;
        int exit_code;
    } cases[] = {
        {"a key at the fatal screen", "key Enter\n", 1},
        {"the script used up there", "", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open_store();
        put_image(random_image(640, 480, 3), 640);
        write_file(folder / "OLD.PCX", old_bytes);
        // Rows from 2 to past the end of the store: the store refuses one
        // part-way through the save.
        const uint16_t depth = uint16_t(store_layout.store_rows);
        testing::internal::CaptureStderr();
        EXPECT_THROW(pcx_write(path("OLD.PCX").c_str(), 0, 640, 2, depth), FatalErrorStop);
        EXPECT_EQ(listing(), std::vector<std::string>{"OLD.PCX"}) << "a temporary file was left";
        std::string error;
        ASSERT_TRUE(platform::add_script_text(c.input, error)) << error;
        int code = -1;
        try {
            exit_after_fatal();
        } catch (const platform::ProgramExit& e) {
            code = e.code;
        }
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, c.exit_code);
        EXPECT_EQ(read_file(folder / "OLD.PCX"), old_bytes);
        EXPECT_EQ(listing(), std::vector<std::string>{"OLD.PCX"});
    }
}

TEST_F(PcxFailedSave, WhenTheDiskFillsUpHalfWay) {
    write_file(folder / "OLD.PCX", old_bytes);
    // A file-size limit makes writes past 20000 bytes fail as a full disk
    // would (the signal it raises is ignored, so write returns EFBIG).
    struct rlimit old_limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    auto old_handler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old_limit;
    small.rlim_cur = 20000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const uint16_t code = pcx_write(path("OLD.PCX").c_str(), 0, 640, 2, 480);
    setrlimit(RLIMIT_FSIZE, &old_limit);
    signal(SIGXFSZ, old_handler);
    EXPECT_EQ(code, ERR_WRITING_FILE);
    EXPECT_EQ(read_file(folder / "OLD.PCX"), old_bytes);
    EXPECT_EQ(listing(), std::vector<std::string>{"OLD.PCX"});
}

TEST_F(PcxFailedSave, ASuccessfulSaveReplacesTheFileAndKeepsItsMode) {
    write_file(folder / "OLD.PCX", old_bytes);
    fs::permissions(folder / "OLD.PCX", fs::perms::owner_read | fs::perms::owner_write |
                                            fs::perms::group_read);
    ASSERT_EQ(pcx_write(path("OLD.PCX").c_str(), 0, 640, 2, 480), 0);
    EXPECT_NE(read_file(folder / "OLD.PCX"), old_bytes);
    EXPECT_EQ(fs::status(folder / "OLD.PCX").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(listing(), std::vector<std::string>{"OLD.PCX"});
}

}  // namespace
}  // namespace pcxtest

namespace pcxtest {
namespace {

// What the writer tells the caller's hooks, in order.
std::vector<std::string> heard;
void hear_progress(uint32_t done, uint32_t total, uint32_t) {
    if (done + 1 == total) heard.push_back("last row");
}
void hear_saving(bool on) { heard.push_back(on ? "saving" : "done"); }

TEST_F(PcxWriter, ReportsThroughTheCallersHooksAndDrawsNothingItself) {
    put_image({{1, 2, 3, 4}, {5, 6, 7, 8}}, 4);
    heard.clear();
    PcxReport report;
    report.progress = hear_progress;
    report.saving = hear_saving;
    set_pcx_report(report);
    ASSERT_EQ(pcx_write(path("OUT.PCX").c_str(), 0, 4, 2, 2), 0);
    EXPECT_EQ(heard, (std::vector<std::string>{"saving", "last row", "done"}));

    // A full drive is the caller's to report: nothing is written or heard.
    heard.clear();
    platform::set_simulated_disk_full(true);
    EXPECT_EQ(pcx_write(path("FULL.PCX").c_str(), 0, 4, 2, 2), ERR_DISK_SPACE);
    platform::set_simulated_disk_full(false);
    set_pcx_report(PcxReport{});
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(fs::exists(folder / "FULL.PCX"));
}

}  // namespace
}  // namespace pcxtest
