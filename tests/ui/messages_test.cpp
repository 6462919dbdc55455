// The reporters: what they write, where, and when.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/state.h"
#include "platform/platform.h"
#include "support/e2e.h"
#include "ui/input.h"
#include "ui/messages.h"
#include "ui/screen.h"

namespace {

constexpr int CELL_W = 8, CELL_H = 16;

// The pixels of text cells row/column.. on a 640-wide index array.
std::vector<uint8_t> cells(const uint8_t* pixels, int row, int column, int count) {
    std::vector<uint8_t> out;
    for (int y = (row - 1) * CELL_H; y < row * CELL_H; ++y)
        for (int x = (column - 1) * CELL_W; x < (column - 1 + count) * CELL_W; ++x)
            out.push_back(pixels[y * platform::SCREEN_WIDTH + x]);
    return out;
}

// What text in colour 15 looks like at a place, drawn on a cleared screen
// (the screen is left cleared).
std::vector<uint8_t> rendered(int row, int column, const std::string& text) {
    platform::fill_rect(0, 0, 639, 479, 0);
    platform::text(row, column, 15, text.c_str());
    std::vector<uint8_t> out = cells(platform::screen_pixels(), row, column, int(text.size()));
    platform::fill_rect(0, 0, 639, 479, 0);
    return out;
}

bool message_area_blank() {
    const uint8_t* p = platform::screen_pixels();
    for (int y = 16; y < 64; ++y)
        for (int x = 0; x < 640; ++x)
            if (p[y * 640 + x] != 0) return false;
    return true;
}

class Reporters : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Options o;
        o.headless = true;
        ASSERT_TRUE(platform::init(o));
        platform::set_graphics_mode();
        reset_mouse();
        shell.fatal_error_seen = 0;
    }
    void queue(const std::string& script) {
        std::string error;
        ASSERT_TRUE(platform::add_script_text(script, error)) << error;
    }
};

struct ProgressCase {
    uint16_t total, step;
    uint16_t interval;
    size_t writes;  // calls that write, done = 0 .. total - 1
    std::vector<std::pair<uint16_t, const char*>> shown;
};

// total / 8 is the usual step; the interval is the highest set bit of the
// step among bits 11..0. A step with none of those bits (4096 and more, low
// twelve bits clear) uses the highest set bit of the whole step, so it still
// shows about eight percentages.
const ProgressCase PROGRESS_CASES[] = {
    {100, 12, 8, 13, {{0, "  0%"}, {8, "  8%"}, {16, " 16%"}, {56, " 56%"}, {96, " 96%"}}},
    {5, 0, 1, 5, {{0, "  0%"}, {1, " 20%"}, {2, " 40%"}, {3, " 60%"}, {4, " 80%"}}},
    {40000, 5000, 512, 79, {{0, "  0%"}, {512, "  1%"}, {1024, "  2%"}, {39936, " 99%"}}},
    {32768, 4096, 4096, 8, {{4096, " 12%"}, {16384, " 50%"}, {28672, " 87%"}}},
    // The highest of the twelve bits: 2500 is 2048 + 452.
    {20000, 2500, 2048, 10, {{0, "  0%"}, {2048, " 10%"}, {18432, " 92%"}}},
    // The quotient comes first: 29 / 100 x 100 falls just short of 29.
    {100, 1, 1, 100, {{29, " 28%"}, {50, " 50%"}}},
};

// Steps of more than 16 bits keep the same rule: the highest of bits 11..0,
// and with none of those the highest set bit of the whole step, never 1.
TEST_F(Reporters, ProgressIntervalsOfThirtyTwoBitSteps) {
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0x10000, 0x10000}, {0x30000, 0x20000}, {0x12345, 0x200}, {0x80001000, 0x80000000}};
    for (const auto& [step, interval] : cases) EXPECT_EQ(progress_interval(step), interval) << step;
}

TEST_F(Reporters, ProgressWritesOnlyAtMultiplesOfTheInterval) {
    for (const ProgressCase& c : PROGRESS_CASES) {
        SCOPED_TRACE("total " + std::to_string(c.total) + " step " + std::to_string(c.step));
        EXPECT_EQ(progress_interval(c.step), c.interval);
        std::vector<std::pair<uint16_t, std::string>> written;
        for (uint32_t done = 0; done < c.total; ++done) {
            std::strcpy(message_buffer, "-");
            show_progress(uint16_t(done), c.total, c.step);
            if (std::strcmp(message_buffer, "-") != 0) {
                EXPECT_EQ(done % c.interval, 0u) << "written at " << done;
                written.emplace_back(uint16_t(done), message_buffer);
            }
        }
        EXPECT_EQ(written.size(), c.writes);
        for (const auto& [done, text] : c.shown) {
            auto hit = std::find_if(written.begin(), written.end(),
                                    [&](const auto& w) { return w.first == done; });
            ASSERT_NE(hit, written.end()) << "nothing written at " << done;
            EXPECT_EQ(hit->second, text) << "at " << done;
        }
    }
}

TEST_F(Reporters, ProgressOfAnEmptyTotalWritesNothing) {
    std::strcpy(message_buffer, "-");
    show_progress(0, 0, 0);
    EXPECT_STREQ(message_buffer, "-");
}

// The status word stands at column 5 of line 4 and the percentage right after
// it at column 15; each status word covers the one before completely.
TEST_F(Reporters, StatusAndProgressShareLineFour) {
    show_status(STATUS_WORKING);
    show_progress(0, 100, 12);
    std::vector<uint8_t> shown = cells(platform::screen_pixels(), 4, 5, 14);
    EXPECT_EQ(shown, rendered(4, 5, "Working...  0%"));

    show_status(STATUS_PRINTING);
    show_status(STATUS_BLANK);
    show_progress(8, 100, 12);
    shown = cells(platform::screen_pixels(), 4, 5, 14);
    EXPECT_EQ(shown, rendered(4, 5, "            8%"));
}

struct ErrorCase {
    ErrorCode code;
    const char* name;
    const char* text;
};

const ErrorCase ERROR_CASES[] = {
    {ERR_NO_FILES, "*.FIL", "ERROR - No Files with *.FIL Extension"},
    {ERR_NO_IMAGE, nullptr, "ERROR - No Image Present"},
    {ERR_MEMORY_FOR_PREVIEW, nullptr, "ERROR - Insufficient Memory for Preview Mode"},
    {ERR_IMAGE_TOO_WIDE, nullptr, "ERROR - Image width > 2048 Pixels"},
    {ERR_INSUFFICIENT_MEMORY, nullptr, "ERROR - Insufficient Memory"},
};

// The message and the prompt stand on lines 3 and 4 while the reporter waits;
// the key clears the whole message area, including what stood there before.
TEST_F(Reporters, ReportErrorShowsItsTextUntilAKey) {
    namespace fs = std::filesystem;
    fs::path shot = fs::absolute("report_error_shot.png");
    for (const ErrorCase& c : ERROR_CASES) {
        SCOPED_TRACE(c.text);
        fs::remove(shot);
        platform::fill_rect(0, 16, 639, 63, 9);
        queue("shot " + shot.string() + "\nkey Esc\n");
        report_error(c.code, c.name);
        EXPECT_TRUE(message_area_blank());

        e2e::Shot s;
        ASSERT_TRUE(e2e::read_shot(shot, s));
        EXPECT_EQ(cells(s.pixels.data(), 3, 5, int(std::strlen(c.text))),
                  rendered(3, 5, c.text));
        EXPECT_EQ(cells(s.pixels.data(), 4, 5, 25), rendered(4, 5, "Press any key to continue"));
    }
}

TEST_F(Reporters, ReportErrorWaitsForAButtonToo) {
    queue("click 100 200 left\n");
    report_error(ERR_NO_IMAGE);
    EXPECT_TRUE(message_area_blank());
}

// Fatal errors go to the text screen one line each, in the order raised; only
// the first one leaves the graphics screen. A padded name keeps its blanks.
TEST_F(Reporters, FatalErrorsWriteLinesAndSwitchOnce) {
    ::testing::internal::CaptureStderr();
    fatal_error(FATAL_FILE_NOT_FOUND, "DEFAULT.AVG ");
    EXPECT_FALSE(platform::in_graphics_mode());
    EXPECT_EQ(shell.fatal_error_seen, 1);

    platform::set_graphics_mode();
    fatal_error(FATAL_NO_XMS);
    fatal_error(FATAL_NO_MEMORY);
    EXPECT_TRUE(platform::in_graphics_mode());
    std::string err = ::testing::internal::GetCapturedStderr();

    const char* lines[] = {
        "ERROR - File DEFAULT.AVG  Not Found",
        "ERROR - No Extended Memory or Extended Memory Driver Not Available",
        "ERROR - Insufficient Memory",
    };
    size_t at = 0;
    for (const char* line : lines) {
        size_t found = err.find(std::string(line) + "\n", at);
        ASSERT_NE(found, std::string::npos) << line << " in\n" << err;
        at = found + std::strlen(line);
    }
}

}  // namespace
