// The whole-image operations on an image large enough for the pool to take
// them: every QUILLORA_THREADS value saves the same file as one thread, when
// the operations run to their end and when Esc stops one part-way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/e2e.h"
#include "support/menu_keys.h"
#include "support/pcx_file.h"

namespace {

// 13 MB of pixels: worth several threads to the point operations, the
// geometry and the filters alike. Runs of 16 pixels keep the file small.
constexpr int WIDTH = 2048, DEPTH = 6400;

int pixel(int x, int y) {
    const unsigned h = unsigned((x / 16) * 7919 + y * 104729 + 17) * 2654435761u;
    return (h >> 29) == 0 ? 0 : int(h >> 24);
}

const std::string LOAD = "menu File Load Image New\nchoose IN.PCX\nwait\n";
// Over the image in hand.
const std::string RELOAD = "menu File Load Image New\nchoose IN.PCX\nanswer yes\nwait\n";
const std::string ENTIRE = "menu Entire_Image\nanswer yes\n";
// Each operation polls the keys once per row: let it end before more keys.
const std::string DONE = "wait\n";

std::string save_as(const std::string& name) {
    return "menu File Save Image\n" + ENTIRE + "type " + name + "\nkey Enter\nwait\n";
}

const std::string OPERATIONS =
    "menu Edit Data Negative\n" + ENTIRE + DONE +
    "menu Edit Filter Sharpen\n" + fixture::repeat_key("Right", 2) + "key Enter\n" + ENTIRE +
    DONE + "menu Edit Position Mirror\n" + ENTIRE + DONE + "menu Edit Position Rotate\n" +
    ENTIRE + DONE + "menu Edit Filter Black_White Ok\n" + ENTIRE + DONE +
    "menu Edit Filter Average\n" + ENTIRE + DONE;

// Negative stopped after 3000 rows, then Blur stopped after 1000.
const std::string STOPPED = "menu Edit Data Negative\n" + ENTIRE + "idle 3000\nkey Esc\n" + DONE +
                            "menu Edit Filter Blur\n" + "key Enter\n" + ENTIRE +
                            "idle 1000\nkey Esc\n" + DONE;

struct Saved {
    std::string whole, stopped;
};

Saved run_with(const e2e::Folder& folder, const char* threads) {
    ::setenv("QUILLORA_THREADS", threads, 1);
    const e2e::Result r = e2e::run(folder, std::string(e2e::PAST_TITLE) + LOAD + OPERATIONS +
                                               save_as("WHOLE") + RELOAD +
                                               STOPPED + save_as("STOPPED") + "exit\n");
    ::unsetenv("QUILLORA_THREADS");
    EXPECT_EQ(r.exit_code, 0) << threads << ": " << r.stderr_text;
    Saved s{folder.read("WHOLE.PCX"), folder.read("STOPPED.PCX")};
    std::remove((folder / "WHOLE.PCX").c_str());
    std::remove((folder / "STOPPED.PCX").c_str());
    return s;
}

TEST(ThreadsEndToEnd, EveryThreadCountSavesTheOneThreadFile) {
    e2e::Folder folder;
    folder.write("IN.PCX", fixture::gray_file(WIDTH, DEPTH, pixel, true));
    const Saved want = run_with(folder, "1");
    ASSERT_GT(want.whole.size(), size_t(WIDTH) * DEPTH / 16);
    ASSERT_NE(want.whole, want.stopped);
    for (const char* threads : {"2", "3", "7", "16"}) {
        const Saved got = run_with(folder, threads);
        EXPECT_TRUE(got.whole == want.whole) << threads << " threads";
        EXPECT_TRUE(got.stopped == want.stopped) << threads << " threads, stopped by Esc";
    }
}

}  // namespace
