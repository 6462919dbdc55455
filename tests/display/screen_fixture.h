// A headless screen, a 1024 KB row store and the start-up allocations, fresh
// for every test; helpers to put a small image into the store.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/histogram_tables.h"
#include "commands/data.h"
#include "commands/filter.h"
#include "commands/size.h"
#include "core/state.h"
#include "curves/curves.h"
#include "curves/plot.h"
#include "display/palette.h"
#include "display/selection.h"
#include "platform/platform.h"
#include "platform/platform_state.h"
#include "shell/shell.h"
#include "view/view_layout.h"
#include "store/layout.h"
#include "store/row_store.h"
#include "ui/input.h"
#include "ui/chooser.h"
#include "ui/menus.h"
#include "ui/screen.h"
#include "support/menu_keys.h"

// Keys that pick menu item n: n times Right, then Enter.
using fixture::item;

class ScreenFixture : public ::testing::Test {
protected:
    // The extended memory the store is given; a fixture for wide images
    // sets more in its constructor.
    uint32_t store_memory_kb = 1024;

    void SetUp() override {
        platform::Options o;
        o.headless = true;
        o.memory_kb = store_memory_kb;
        ASSERT_TRUE(platform::init(o));
        platform::set_graphics_mode();
        shell = ShellState{};
        view = ViewLayout{};
        image_view = ImageView{};
        store_layout = StoreLayout{};
        mouse = MouseState{};
        work_area = WorkArea{};
        // Every module's settings as a run starts with them.
        data_menu_state.reset();
        filter_menu_state.reset();
        size_menu_state.reset();
        curve_files.reset();
        curve_formats.reset();
        drag.reset();
        histogram.reset();
        chooser.reset();
        // The blocks and buffers live for the whole process, as in a run.
        static const bool allocated = [] {
            allocate_work_buffers();
            build_menu_lines();
            return true;
        }();
        (void)allocated;
        open_row_store();
        clear_rows_from(0);
        reset_mouse();
        limit_mouse_to_screen();
        apply_layout();
        update_scroll_limits();
        apply_default_palette();
    }

    // The platform keeps the store's memory until the next init; give it back
    // so that nothing is left allocated when the test program ends.
    void TearDown() override {
        if (row_store.store_handle != platform::XMS_NO_HANDLE) store_free(row_store.store_handle);
        row_store.store_handle = platform::XMS_NO_HANDLE;
    }

    // An image of the given size; pixel (column, row) from the function.
    template <class F>
    void store_image(int width, int depth, F pixel) {
        // As a load into an empty store: the stride follows the width.
        const int even = (width + 1) & ~1;
        store_layout.row_stride = uint16_t(even < 592 ? 592 : even);
        compute_capacity();
        std::vector<uint8_t> row(store_layout.row_stride, 0);
        for (int y = 0; y < depth; ++y) {
            for (int x = 0; x < width; ++x) row[x] = uint8_t(pixel(x, y));
            store_write_row(row.data(), store_layout.row_stride,
                            uint16_t(store_layout.top_row + y), 0);
        }
        store_layout.image_width = uint16_t(width);
        store_layout.image_depth = uint16_t(depth);
        apply_layout();
        update_scroll_limits();
    }

    void script(const std::string& text) {
        std::string error;
        ASSERT_TRUE(platform::add_script_text(text, error)) << error;
    }

    // The input still to come, replacing whatever is left of the last.
    void input(const std::string& text) {
        auto& st = platform::detail::state;
        st.script.clear();
        st.keys.clear();
        st.empty_polls = 0;
        st.starved = 0;
        st.gate = platform::detail::PollGate::NONE;
        script(text);
    }
};
