// Saved screen blocks know their size: every caller's largest rectangle fits
// its block, and a rectangle that does not fit ends the run with an internal
// error instead of writing past the block.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "display/selection.h"
#include "shell/status_screen.h"
#include "ui/chooser.h"
#include "ui/messages.h"
#include "ui_fixture.h"

namespace {

namespace fs = std::filesystem;

// Runs the callers that save parts of the screen with their largest rectangles, then gives
// save_screen_block rectangles and blocks that must be refused. Both tests go through refusal_of,
// which turns a fatal stop into the text written to stderr and a call that fits into an empty
// string. The flag shell.fatal_error_seen is global and outlives a test, so it is cleared before
// each test and again before each case that checks it.
class ScreenBlocks : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        shell.fatal_error_seen = 0;  // whatever an earlier test in this process left
    }

    // Runs a call; returns the text screen's output when it was refused.
    static std::string refusal_of(const std::function<void()>& call) {
        // GoogleTest allows one stderr capture at a time, so it must be closed before the next
        // call. Both exceptions are caught for that reason, and a ProgramExit counts as not
        // refused.
        testing::internal::CaptureStderr();
        bool refused = false;
        try {
            call();
        } catch (const FatalErrorStop&) {
            refused = true;
        } catch (const platform::ProgramExit&) {
        }
        const std::string text = testing::internal::GetCapturedStderr();
        // A refusal that printed nothing becomes "refused", so that an empty string can only mean
        // the call was not refused.
        return refused ? text.empty() ? std::string("refused") : text : std::string();
    }
};

struct CallerCase {
    const char* what;
    std::function<void()> call;
};

TEST_F(ScreenBlocks, EveryCallersLargestRectangleFits) {
    const CallerCase cases[] = {
        {"row block over the whole pane",
         [] {
             view.pane_width = view.view_width_full;
             capture_row_block();
         }},
        {"selection edges around the whole window",
         [] { save_edges(0, view.view_left, view.view_top, view.view_right, view.view_bottom); }},
        {"new-size edges around the whole window",
         [] { save_edges(1, view.view_left, view.view_top, view.view_right, view.view_bottom); }},
        {"menu highlight on every item of every menu",
         [] {
             // The items share one highlight block, so it has to hold the widest of them. The
             // right boundary is saved too: an item from 56 to 128 takes 73 columns by 16 rows.
             for (int line = 0; line < MENU_LINE_COUNT; ++line) {
                 const MenuDescriptor& desc = menu_descriptor(line);
                 for (size_t i = 1; i < desc.size() && desc[i] != 0; ++i)
                     save_screen_block(desc[i - 1], 0, desc[i], 15, screen_blocks.menu_highlight);
             }
         }},
        {"file list and its highlight",
         [] {
             // More names than the list shows, the longest a name can be.
             const fs::path home = fs::current_path(), folder = fs::absolute("screen_block_files");
             // Files left by an earlier run would change the list, so the folder is emptied first.
             fs::remove_all(folder);
             fs::create_directories(folder);
             for (int i = 0; i < 30; ++i)
                 std::ofstream(folder / ("NAME" + std::to_string(1000 + i) + ".MAP")) << "0";
             // The pattern given to choose_file has no folder, so the search depends on the
             // current directory; it is put back before the folder is removed.
             fs::current_path(folder);
             std::string error;
             // The keys are queued before the call because choose_file reads them while it runs.
             // They move the highlight through the list, and Enter ends the choice.
             platform::add_script_text("key Down\nkey Down\nkey End\nkey Down\nkey Enter\n", error);
             choose_file("*.MAP");
             fs::current_path(home);
             fs::remove_all(folder);
         }},
        {"plot area", [] { save_plot_area(); }},
        {"coefficient panel", [] { save_panel_area(); }},
        {"status panel",
         [] {
             std::string error;
             platform::add_script_text("key Enter\n", error);
             status_screen();
         }},
    };
    for (const CallerCase& c : cases) EXPECT_EQ(refusal_of(c.call), "") << c.what;
    EXPECT_FALSE(shell.fatal_error_seen);
}

TEST_F(ScreenBlocks, ARectangleTooLargeForItsBlockIsRefused) {
    ScreenBlock small = alloc_screen_block(0, 0, 15, 9);  // 16 x 10
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(screen_block_capacity(small), platform::block_bytes(0, 0, 15, 9));
    // Its 4096 bytes would easily hold a 4 x 4 rectangle. It is refused because it did not come
    // from alloc_screen_block, not because of its size.
    uint8_t foreign[4096] = {};
    // The block is 16 x 10, so x 100..115 and y 100..109 fill it exactly. Ending at y 110 makes 11
    // rows, and ending at x 123 makes 24 columns, 3 bytes per plane and row instead of 2.
    struct Case {
        const char* what;
        int x1, y1, x2, y2;
        uint8_t* block;
        bool fits;
    } cases[] = {
        {"exactly its size", 100, 100, 115, 109, small, true},
        {"narrower and shorter", 0, 0, 7, 0, small, true},
        {"one row more", 100, 100, 115, 110, small, false},
        {"wider by a byte of each plane", 100, 100, 123, 109, small, false},
        {"corners given the other way round", 115, 110, 100, 100, small, false},
        {"a block from elsewhere", 0, 0, 3, 3, foreign, false},
        {"the whole screen into the work buffer", 0, 0, 639, 479, buffers.screen_save_block, false},
        {"the plot area into the work buffer", 0, 0, 350, 328, buffers.screen_save_block, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, the flag set by an earlier refusal would satisfy the check for a later
        // one.
        shell.fatal_error_seen = 0;
        const std::string text = refusal_of(
            [&] { save_screen_block(c.x1, c.y1, c.x2, c.y2, c.block); });
        if (c.fits) {
            EXPECT_EQ(text, "");
        } else {
            EXPECT_NE(text.find("Internal error: screen block"), std::string::npos) << text;
            EXPECT_TRUE(shell.fatal_error_seen);
        }
    }
    shell.fatal_error_seen = 0;
    free_screen_block(small);
    // A capacity of 0 shows that the recorded size goes away with the block.
    EXPECT_EQ(screen_block_capacity(small), 0u);
}

}  // namespace
