// Frames, named areas and the scroll bars.
#include <algorithm>
#include <array>
#include <vector>

#include "ui_fixture.h"
#include "view/view_layout.h"

namespace {

// Compares whole screens: one helper finds the extent of what was drawn over a plain colour, the
// other keeps a copy to hold against a later screen.
class ScreenTest : public UiTest {
protected:
    // The bounding box of the pixels that differ from colour; {-1...} when none.
    static std::vector<int> changed_box(int colour) {
        // The box starts inside out, so the first differing pixel sets all four edges. If none
        // differs, box[2] is still -1, which the check after the loops turns into the all -1
        // result.
        std::vector<int> box{640, 480, -1, -1};
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (pixel(x, y) != colour) {
                    box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
                    box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
                }
        if (box[2] < 0) return {-1, -1, -1, -1};
        return box;
    }
    static std::vector<uint8_t> snapshot() {
        // The pixels are copied because later drawing changes the screen that p points to.
        const uint8_t* p = platform::screen_pixels();
        return std::vector<uint8_t>(p, p + 640 * 480);
    }
};

TEST_F(ScreenTest, FrameBoxOutlinesOutward) {
    frame_box(23, 67, 616, 452, 2, 3);
    // A thickness of 2 gives two outlines, one and two pixels outside the given rectangle, which
    // itself is filled with the last argument.
    for (auto [x1, y1, x2, y2] : {std::array{22, 66, 617, 453}, std::array{21, 65, 618, 454}}) {
        EXPECT_EQ(count(x1, y1, x2, y1, foreground_color), x2 - x1 + 1);
        EXPECT_EQ(count(x1, y2, x2, y2, foreground_color), x2 - x1 + 1);
        EXPECT_EQ(count(x1, y1, x1, y2, foreground_color), y2 - y1 + 1);
        EXPECT_EQ(count(x2, y1, x2, y2, foreground_color), y2 - y1 + 1);
    }
    EXPECT_EQ(count(23, 67, 616, 452, 3), 594 * 386);
    // These two points lie diagonally just outside the outer outline, where a third outline would
    // have its corners.
    EXPECT_EQ(pixel(20, 64), 0);
    EXPECT_EQ(pixel(619, 455), 0);
}

TEST_F(ScreenTest, NamedAreasCoverTheirRectangles) {
    struct {
        const char* name;
        void (*draw)();
        std::vector<int> box;
    } cases[] = {
        {"clear_message_area", clear_message_area, {0, 16, 639, 64}},
        {"clear_image_window", clear_image_window, {23, 67, 616, 452}},
        {"clear_plot_area", clear_plot_area, {24, 126, 371, 452}},
        {"frame_plot_area", frame_plot_area, {21, 124, 373, 454}},
    };
    for (const auto& c : cases) {
        // Colour 9 is the background, so only pixels that the call sets to another colour count
        // towards the box.
        fill_rect(0, 0, 639, 479, 9);
        c.draw();
        EXPECT_EQ(changed_box(9), c.box) << c.name;
    }
}

// The plot's frame lies partly on the window's frame, outside the saved
// rectangle: restoring must still give back the screen as it was.
TEST_F(ScreenTest, PlotAreaComesBackWithTheWindowFrame) {
    // Each row differs in colour from its neighbours, so a block put back a row too high or too
    // low would not match.
    for (int y = 0; y < 480; ++y) fill_rect(0, y, 639, y, y % 16);
    frame_box(23, 67, 616, 452, 2, 0);
    const auto before = snapshot();
    save_plot_area();
    clear_plot_area();
    frame_plot_area();
    // Lies inside the plot area and stands for a plot drawn there, so the saved pixels have to
    // come back over it.
    fill_rect(100, 200, 300, 400, 11);
    restore_plot_area();
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ScreenTest, PanelAreaComesBack) {
    for (int y = 0; y < 480; ++y) fill_rect(0, y, 639, y, y % 16);
    const auto before = snapshot();
    save_panel_area();
    fill_rect(23, 67, 144, 178, 11);
    restore_panel_area();
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ScreenTest, CaptureRowBlockTakesThePaneWidth) {
    for (int width : {592, 294}) {
        view.pane_width = width;
        capture_row_block();
        // A block starts with its width and height as 16-bit values, low byte first: 592 is stored
        // as 80 and 2, since 80 + 2 * 256 = 592. The height is 1, a single row of the pane.
        EXPECT_EQ(screen_blocks.row[0] | screen_blocks.row[1] << 8, width);
        EXPECT_EQ(screen_blocks.row[2] | screen_blocks.row[3] << 8, 1);
    }
    view.pane_width = 592;
}

// The thumb's left edge: its outline is there and the track lies left of it.
struct ThumbCase {
    int value, first, last, left;
};

// The thumb is 15 pixels wide on a track from 22 to 617, so its left edge can travel 581 pixels,
// from 22 to 603. Value 728 of 1456 is halfway: 290.5 is cut to 290, which gives 312. In the empty
// range 5 to 5 it stays at the left end.
TEST_F(ScreenTest, HorizontalThumbSitsAtItsOffset) {
    const ThumbCase cases[] = {
        {0, 0, 1456, 22}, {1456, 0, 1456, 603}, {728, 0, 1456, 312}, {5, 5, 5, 22}, {1, 0, 1, 603}};
    for (const auto& c : cases) {
        fill_rect(0, 0, 639, 479, 9);
        // Without dragging the bar is only drawn, and the value comes back unchanged.
        EXPECT_EQ(horizontal_scroll_bar(c.value, c.first, c.last, false), c.value);
        SCOPED_TRACE(c.value);
        EXPECT_EQ(count(c.left, 455, c.left, 469, thumb_border_color), 15);
        EXPECT_EQ(count(c.left + 1, 456, c.left + 13, 468, thumb_color), 13 * 13);
        EXPECT_EQ(count(c.left + 14, 455, c.left + 14, 469, thumb_border_color), 15);
        // All of the track shows except the 15 by 15 square under the thumb.
        EXPECT_EQ(count(22, 455, 617, 469, track_color), 596 * 15 - 15 * 15);
        EXPECT_EQ(count(21, 454, 618, 454, foreground_color), 598);
        EXPECT_EQ(count(21, 470, 618, 470, foreground_color), 598);
    }
}

TEST_F(ScreenTest, ImageBarsFollowTheScrollPosition) {
    image_view.scroll_limit_x = 1456;
    image_view.scroll_x = 1456;
    image_view.scroll_limit_y = 375;
    image_view.scroll_y = 375;
    draw_image_hbar();
    draw_image_vbar();
    EXPECT_EQ(count(603, 455, 617, 469, track_color), 0);
    // At the limit the thumb covers the last 15 rows, 439 to 453, so no track may show there, and
    // the 373 rows above must be all track.
    EXPECT_EQ(count(619, 66 + 373, 633, 453, track_color), 0);
    EXPECT_EQ(count(619, 66, 633, 66 + 372, track_color), 15 * 373);
    // A redraw gives the pointer the whole screen back.
    EXPECT_EQ(std::vector<int>(mouse.mouse_limit_cache, mouse.mouse_limit_cache + 4),
              (std::vector<int>{0, 0, 639, 479}));
}

// Redrawing a bar must not pull the pointer onto it, or a click right after
// the view scrolled would land on the bar.
TEST_F(ScreenTest, RedrawLeavesThePointerWhereItIs) {
    script("move 300 200\n");
    draw_image_hbar();
    draw_image_vbar();
    vertical_scroll_bar(0, 0, 200, 146, 79, 355, false);
    // Read only after the drawing, so a pointer that a bar had moved would show here.
    read_mouse();
    EXPECT_EQ(mouse.mouse_x, 300);
    EXPECT_EQ(mouse.mouse_y, 200);
}

struct DragCase {
    const char* name;
    bool vertical;
    int value, first, last;
    const char* script;
    int result;
};

TEST_F(ScreenTest, DraggingTheThumb) {
    const DragCase cases[] = {
        {"to the far end", false, 0, 0, 1456, "press left\nmove 700 460\nrelease left\n", 1456},
        {"back to the origin", false, 1456, 0, 1456, "press left\nmove 0 460\nrelease left\n",
         0},
        {"empty range", false, 7, 7, 7, "press left\nmove 400 460\nrelease left\n", 7},
        {"no button", false, 3, 0, 100, "move 400 460\n", 3},
        {"vertical far end", true, 0, 0, 200, "press left\nmove 150 1000\nrelease left\n", 200},
        {"vertical origin", true, 200, 0, 200, "press left\nmove 150 0\nrelease left\n", 0},
    };
    for (const auto& c : cases) {
        // Starts afresh for each case, so the pointer, the buttons and the limits of the case
        // before do not carry over.
        UiTest::start(false);
        script(c.script);
        // The pointer targets 700 and 1000 lie beyond the screen, yet the value stops at the end
        // of its range. Without a pressed button the call returns the value it was given.
        const int got = c.vertical ? vertical_scroll_bar(c.value, c.first, c.last, 146, 79, 355, true)
                                   : horizontal_scroll_bar(c.value, c.first, c.last, true);
        EXPECT_EQ(got, c.result) << c.name;
        // However the call ended, the pointer must have the whole screen again and the cursor must
        // be hidden.
        EXPECT_EQ(mouse.mouse_limit_cache[2], 639) << c.name;
        EXPECT_EQ(mouse.mouse_limit_cache[3], 479) << c.name;
        EXPECT_EQ(mouse.cursor_shown, 0) << c.name;
    }
}

TEST_F(ScreenTest, AllocatedBlockStartsEmptyWithItsSize) {
    ScreenBlock b = alloc_screen_block(10, 20, 49, 29);
    ASSERT_NE(b, nullptr);
    // Both corners belong to the block: 49 - 10 + 1 = 40 wide and 29 - 20 + 1 = 10 high.
    EXPECT_EQ(b[0] | b[1] << 8, 40);
    EXPECT_EQ(b[2] | b[3] << 8, 10);
    fill_rect(0, 0, 639, 479, 9);
    // The block is put at another place than it was allocated for, over colour 9, so the 400
    // pixels of 0 can only come from its contents.
    put_screen_block(100, 100, b);
    EXPECT_EQ(count(100, 100, 139, 109, 0), 400);
    free_screen_block(b);
}

}  // namespace
