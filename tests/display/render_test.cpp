// Drawing stored rows into the image window: scrolling, the rows past the
// image, the result pane in preview mode, work-area redraws and the layout.
#include <gtest/gtest.h>

#include "view/view_layout.h"
#include "display/render.h"
#include "display/screen_fixture.h"
#include "display/screen_probe.h"

namespace {

int image_pixel(int x, int y) { return (x * 7 + y * 29) & 0xFF; }

class Render : public ScreenFixture {};

TEST_F(Render, WindowShowsTheTopFourBitsFromTheScrollPosition) {
    store_image(600, 100, image_pixel);  // stride 600, so the view can scroll 8 columns
    const struct {
        int scroll_x;
    } cases[] = {{0}, {5}, {8}};
    for (const auto& c : cases) {
        image_view.scroll_x = uint16_t(c.scroll_x);
        image_view.scroll_y = store_layout.top_row;
        shell.image_dirty = 1;
        redraw_view();
        for (int j = 0; j < view.view_depth; ++j)
            for (int k = 0; k < view.pane_width; ++k) {
                // Below the image the store holds zeros: index 0.
                int expected = j < 100 ? image_pixel(c.scroll_x + k, j) >> 4 : 0;
                ASSERT_EQ(probe::pixel(24 + k, 68 + j), expected)
                    << "scroll_x " << c.scroll_x << " at " << k << "," << j;
            }
    }
}

TEST_F(Render, ScrollingDownShowsLaterStoreRows) {
    store_image(592, 500, image_pixel);
    image_view.scroll_y = 2 + 110;
    shell.image_dirty = 1;
    redraw_view();
    for (int j : {0, 1, 200, 383})
        for (int k : {0, 300, 591}) EXPECT_EQ(probe::pixel(24 + k, 68 + j), image_pixel(k, 110 + j) >> 4);
}

TEST_F(Render, LayoutRedrawFramesTheWindowAndParksThePointer) {
    store_image(592, 50, image_pixel);
    mouse.mouse_x = 300, mouse.mouse_y = 300;
    show_cursor();
    shell.layout_dirty = 1;
    redraw_view();
    EXPECT_EQ(shell.layout_dirty, 0);
    EXPECT_EQ(shell.image_dirty, 0);
    read_mouse();
    EXPECT_EQ(mouse.mouse_x, 24);
    EXPECT_EQ(mouse.mouse_y, 68);
    EXPECT_EQ(mouse.cursor_shown, 0);
    // Two outlines around the frame box, the image inside it, the corner squares.
    EXPECT_EQ(probe::pixel(22, 200), 15);
    EXPECT_EQ(probe::pixel(21, 200), 15);
    EXPECT_EQ(probe::pixel(23, 200), 0);
    EXPECT_EQ(probe::pixel(24 + 10, 68 + 3), image_pixel(10, 3) >> 4);
    EXPECT_EQ(probe::pixel(13, 462), track_color);
    EXPECT_EQ(probe::pixel(626, 462), track_color);
}

TEST_F(Render, NothingFlaggedDrawsNothing) {
    store_image(592, 50, image_pixel);
    shell.layout_dirty = shell.image_dirty = 0;
    fill_rect(24, 68, 615, 451, 3);
    redraw_view();
    EXPECT_EQ(probe::pixel(24, 68), 3);
    EXPECT_EQ(probe::pixel(615, 451), 3);
}

TEST_F(Render, PreviewModeShowsTheResultHalfInTheRightPane) {
    store_image(300, 100, image_pixel);
    store_layout.preview_mode = 1;
    apply_layout();
    update_scroll_limits();
    ASSERT_EQ(store_layout.preview_mode, 1);
    ASSERT_EQ(view.result_pane_left, 322);
    prepare_result_half();
    // Make the result differ from the source so that the panes can be told apart.
    std::vector<uint8_t> row(store_layout.row_stride);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < int(store_layout.row_stride); ++x) row[x] = uint8_t(255 - image_pixel(x, y));
        store_write_row(row.data(), store_layout.row_stride,
                        uint16_t(store_layout.result_offset + 2 + y), 0);
    }
    image_view.scroll_x = 4;
    image_view.scroll_y = 2 + 10;
    shell.layout_dirty = 1;
    redraw_view();
    for (int j : {0, 45, 89})
        for (int k : {0, 150, 293}) {
            EXPECT_EQ(probe::pixel(24 + k, 68 + j), image_pixel(4 + k, 10 + j) >> 4);
            EXPECT_EQ(probe::pixel(322 + k, 68 + j), (255 - image_pixel(4 + k, 10 + j)) >> 4);
        }
    // Rows of the result half below the copied image are zero.
    EXPECT_EQ(probe::pixel(322, 68 + 95), 0);
    // The two frames meet between the panes.
    EXPECT_EQ(probe::pixel(319, 200), 15);
    EXPECT_EQ(probe::pixel(320, 200), 15);
}

TEST_F(Render, WorkAreaRedrawTouchesOnlyTheAreaRows) {
    store_image(592, 200, image_pixel);
    fill_rect(24, 68, 615, 451, 3);
    work_area.area_window_row = 10;
    work_area.area_depth = 5;
    redraw_work_area();
    EXPECT_EQ(probe::pixel(24 + 100, 68 + 9), 3);
    for (int j = 10; j < 15; ++j)
        EXPECT_EQ(probe::pixel(24 + 100, 68 + j), image_pixel(100, j) >> 4);
    EXPECT_EQ(probe::pixel(24 + 100, 68 + 15), 3);
}

TEST_F(Render, RowsPastTheStoreAreNotDrawn) {
    // 200 KB hold 345 rows of 592 bytes: fewer than the window.
    platform::Options o;
    o.headless = true;
    o.memory_kb = 200;
    ASSERT_TRUE(platform::init(o));
    platform::set_graphics_mode();
    open_row_store();
    apply_layout();
    ASSERT_EQ(store_layout.store_rows, 345);
    fill_rect(24, 68, 615, 451, 3);
    draw_rows(0, 384, 1, 592, 592, 0, 2, 24);
    EXPECT_EQ(probe::pixel(24, 68 + 342), 0);  // store row 344, the last
    EXPECT_EQ(probe::pixel(24, 68 + 343), 3);
}

TEST_F(Render, PaletteStripShowsEveryColourAndAnOversizedLastBox) {
    fill_rect(0, 0, 639, 479, 0);
    draw_palette_strip();
    for (int i = 0; i < 16; ++i) {
        const int top = 66 + 24 * i;
        EXPECT_EQ(probe::pixel(13, top + 12), i) << i;
        EXPECT_EQ(probe::pixel(5, top + 12), 15) << i;   // the outline
        EXPECT_EQ(probe::pixel(13, top - 1), 15) << i;  // the line between boxes
    }
    EXPECT_EQ(probe::pixel(13, 455), 15);  // bottom outline of the last box
    EXPECT_EQ(probe::pixel(13, 456), 0);
    EXPECT_EQ(probe::pixel(10, 440), 15);  // fill of the last box
}

}  // namespace
