// The store layout: capacity, scroll limits, selection edges and the preview
// halves, with the Preview_Mode command driven through its menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/state.h"
#include "display/preview.h"
#include "platform/platform.h"
#include "view/view_layout.h"
#include "store/layout.h"
#include "store/row_store.h"
#include "ui/menus.h"
#include "ui/screen.h"

namespace {

uint8_t test_row_a[2048];
uint8_t test_screen_save[65280];

class LayoutTest : public ::testing::Test {
protected:
    void TearDown() override { store_free(row_store.store_handle); }

    // A fresh platform and store of memory_kb, an image of width x depth.
    void open(uint32_t memory_kb, uint16_t width = 0, uint16_t depth = 0) {
        platform::Options o;
        o.headless = true;
        o.memory_kb = memory_kb;
        ASSERT_TRUE(platform::init(o));
        platform::set_graphics_mode();
        shell = ShellState{};
        row_store = RowStore{};
        store_layout = StoreLayout{};
        view = ViewLayout{};
        image_view = ImageView{};
        buffers.row_buffer_a = test_row_a;
        buffers.screen_save_block = test_screen_save;
        allocate_screen_blocks();
        build_menu_lines();
        open_row_store();
        ASSERT_FALSE(shell.fatal_error_seen);
        store_layout.image_width = width;
        store_layout.image_depth = depth;
        apply_layout();
        update_scroll_limits();
    }

    void queue(const std::string& script) {
        std::string error;
        ASSERT_TRUE(platform::add_script_text(script, error)) << error;
    }

    // Options > Preview_Mode with item 1 (On) or 2 (Off) picked by keys.
    // after: input for what the command shows next.
    void preview_command(int item, const std::string& after = "") {
        queue(item == 1 ? "key Right\nkey Enter\n" : "key Right\nkey Right\nkey Enter\n");
        queue(after);
        preview_mode_command();
    }

    std::vector<uint8_t> row(uint16_t r) {
        std::vector<uint8_t> v(store_layout.row_stride);
        store_read_row(v.data(), uint32_t(v.size()), r, 0);
        return v;
    }
    void fill(uint32_t first, uint32_t end, int seed) {
        std::vector<uint8_t> v(store_layout.row_stride);
        for (uint32_t r = first; r < end; ++r) {
            for (size_t i = 0; i < v.size(); ++i) v[i] = uint8_t(seed + r * 3 + i);
            store_write_row(v.data(), uint32_t(v.size()), r, 0);
        }
    }
    bool zero_from(uint16_t first) {
        for (uint32_t r = first; r < store_layout.store_rows; ++r)
            for (uint8_t b : row(uint16_t(r)))
                if (b) return false;
        return true;
    }
};

TEST_F(LayoutTest, CapacityFollowsTheRowStride) {
    open(1024);
    EXPECT_EQ(store_layout.row_stride, 592);
    EXPECT_EQ(store_layout.store_rows, 1771);
    EXPECT_EQ(store_layout.max_image_depth, 1767);
    EXPECT_EQ(store_layout.usable_rows, 1771);
    EXPECT_EQ(image_view.scroll_limit_x, 0);
    EXPECT_EQ(image_view.scroll_limit_y, 2);
    EXPECT_EQ(view.select_bottom, 451);
    EXPECT_EQ(store_layout.image_present, 0);

    store_layout.row_stride = 2048;
    compute_capacity();
    EXPECT_EQ(store_layout.store_rows, 512);
    EXPECT_EQ(store_layout.max_image_depth, 508);
    update_scroll_limits();
    EXPECT_EQ(image_view.scroll_limit_x, 2048 - 592);
}

TEST_F(LayoutTest, ScrollLimitsAndSelectionEdge) {
    struct Case {
        uint32_t memory_kb;
        uint16_t depth;
        uint16_t limit_y;
        int select_bottom;
    } cases[] = {
        {1024, 100, 2, 451},
        {1024, 384, 2, 451},
        {1024, 385, 3, 451},
        {1024, 500, 118, 451},
        // 58 KB hold 100 rows: fewer than the window shows.
        {58, 50, 2, 68 + 96 - 1},
    };
    for (const Case& c : cases) {
        open(c.memory_kb, 300, c.depth);
        EXPECT_EQ(store_layout.image_present, 1);
        EXPECT_EQ(image_view.scroll_limit_y, c.limit_y) << c.memory_kb << " " << c.depth;
        EXPECT_EQ(view.select_bottom, c.select_bottom) << c.memory_kb << " " << c.depth;
    }
}

TEST_F(LayoutTest, PreviewOnCopiesTheSourceHalf) {
    open(1024, 300, 100);
    fill(0, 102, 1);
    fill(987, 1771, 77);  // stale rows the refresh must wipe
    preview_command(1);
    EXPECT_EQ(store_layout.preview_mode, 1);
    EXPECT_EQ(store_layout.result_offset, 885);
    EXPECT_EQ(store_layout.usable_rows, 885);
    EXPECT_EQ(view.pane_width, 294);
    EXPECT_EQ(view.result_pane_left, 322);
    EXPECT_EQ(view.select_right, 317);
    EXPECT_EQ(image_view.scroll_limit_x, 298);
    EXPECT_TRUE(shell.layout_dirty);
    for (uint16_t r = 0; r < 102; ++r) ASSERT_EQ(row(uint16_t(r + 885)), row(r)) << r;
    EXPECT_TRUE(zero_from(987));
}

TEST_F(LayoutTest, PreviewOffWipesTheResultHalfOnlyWhenItWasOn) {
    open(1024, 300, 100);
    fill(0, 1771, 5);
    std::vector<uint8_t> last = row(1770);
    preview_command(2);  // already off: no row changes
    EXPECT_EQ(row(1770), last);

    preview_command(1);
    fill(885, 1771, 9);  // a result in the right pane
    image_view.scroll_x = 200;
    shell.layout_dirty = 0;
    preview_command(2);
    EXPECT_EQ(store_layout.preview_mode, 0);
    EXPECT_EQ(store_layout.result_offset, 0);
    EXPECT_EQ(store_layout.usable_rows, 1771);
    EXPECT_EQ(view.pane_width, 592);
    EXPECT_EQ(view.select_right, 615);
    EXPECT_EQ(image_view.scroll_x, 0);
    EXPECT_EQ(image_view.scroll_limit_x, 0);
    EXPECT_TRUE(shell.layout_dirty);
    EXPECT_TRUE(zero_from(885));
    EXPECT_NE(row(884), std::vector<uint8_t>(592, 0));
}

// The image, the margin above it and the two margin rows below it must fit
// in the source half of 885 rows: 881 rows (rows 0..884 with the margins) do;
// with 882 the 3 x 3 and 5 x 5 windows would read the result half's first
// row below the image, and with 884 the copy would run past the store.
TEST_F(LayoutTest, PreviewNeedsTheImageInsideTheSourceHalf) {
    struct Case {
        uint32_t memory_kb;
        uint16_t depth;
        bool accepted;
    } cases[] = {
        {1024, 881, true},
        {1024, 882, false},
        {1024, 883, false},
        {1024, 884, false},
        {1024, 1000, false},
        // 260 KB hold 449 rows: halves of 224 rows, shallower than the window.
        {260, 10, false},
    };
    for (const Case& c : cases) {
        open(c.memory_kb, 300, c.depth);
        fill(0, store_layout.store_rows, 3);
        std::vector<uint8_t> last_source = row(uint16_t(store_layout.top_row + c.depth - 1));
        std::vector<uint8_t> last_row = row(uint16_t(store_layout.store_rows - 1));
        image_view.scroll_x = 100;
        // Enter dismisses the error message.
        preview_command(1, c.accepted ? "" : "key Enter\n");
        EXPECT_EQ(store_layout.preview_mode, c.accepted ? 1 : 0) << c.depth;
        EXPECT_EQ(row(uint16_t(store_layout.top_row + c.depth - 1)), last_source) << c.depth;
        if (c.accepted) continue;
        EXPECT_EQ(store_layout.result_offset, 0);
        EXPECT_EQ(image_view.scroll_x, 0);
        EXPECT_EQ(view.pane_width, 592);
        EXPECT_EQ(row(uint16_t(store_layout.store_rows - 1)), last_row) << "store touched";
    }
}

TEST_F(LayoutTest, PrepareResultHalfDoesNothingWithPreviewOff) {
    open(1024, 300, 100);
    fill(0, 1771, 2);
    std::vector<uint8_t> r = row(900);
    prepare_result_half();
    EXPECT_EQ(row(900), r);
}

}  // namespace
