// A fresh headless screen with a mouse, the screen blocks and the menu lines,
// for the toolkit's tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/state.h"
#include "display/scroll.h"
#include "platform/platform.h"
#include "store/layout.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "ui/screen.h"
#include "view/view_layout.h"

// Puts the global screen, mouse and view state back to a known start before each test, then lets
// the test feed scripted input and read pixels back. SetUp runs start with the mouse present; a
// test that wants none calls start(true) itself, which repeats the whole sequence.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override { start(false); }

    void start(bool no_mouse) {
        platform::Options o;
        o.headless = true;
        o.no_mouse = no_mouse;
        ASSERT_TRUE(platform::init(o));
        platform::set_graphics_mode();
        reset_mouse();
        limit_mouse_to_screen();
        // Allocated only when absent, so a second start reuses the block, with its old contents.
        if (!buffers.screen_save_block) buffers.screen_save_block = new uint8_t[SCREEN_SAVE_SIZE];
        allocate_screen_blocks();
        build_menu_lines();
        install_scroll_hooks();
        // These globals outlive the fixture object, so values left by an earlier test would
        // otherwise carry over.
        store_layout = StoreLayout{};
        view = ViewLayout{};
        image_view = ImageView{};
        shell.layout_dirty = 0;
        shell.image_dirty = 0;
        menu_state.scroll_keys_enabled = 1;
    }

    static void script(const std::string& text) {
        std::string error;
        // A failure here returns from script only; the calling test runs on unless it checks for
        // it.
        ASSERT_TRUE(platform::add_script_text(text, error)) << error;
    }

    static int pixel(int x, int y) { return platform::screen_pixels()[y * platform::SCREEN_WIDTH + x]; }

    // Counts the pixels of a rectangle that have the colour.
    static int count(int x1, int y1, int x2, int y2, int colour) {
        int n = 0;
        // Both corners are included: (0, 0) to (7, 15) looks at 8 * 16 = 128 pixels, and reversed
        // corners give 0.
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += pixel(x, y) == colour;
        return n;
    }
};
