// The work area, the mouse drag tools and their rubber band, and the frame
// in which area operations run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view/view_layout.h"
#include "display/render.h"
#include "display/screen_fixture.h"
#include "display/screen_probe.h"
#include "display/selection.h"
#include "commands/area_command.h"
#include "ui/messages.h"

namespace {

// The screen is copied, so drawing done later does not alter an earlier snapshot; pixel (x, y)
// sits at index y * 640 + x.
std::vector<uint8_t> snapshot() {
    const uint8_t* p = platform::screen_pixels();
    return std::vector<uint8_t>(p, p + platform::SCREEN_WIDTH * platform::SCREEN_HEIGHT);
}

// Pixels of a rectangle's four edges equal the value; the pixels just inside
// do not (when the rectangle is big enough to have an inside).
void expect_edges(int x1, int y1, int x2, int y2, int value) {
    // Both ends are inclusive, so the corners are checked twice. A failed ASSERT leaves only this
    // helper, and the calling test carries on after it.
    for (int x = x1; x <= x2; ++x) {
        ASSERT_EQ(probe::pixel(x, y1), value) << x << "," << y1;
        ASSERT_EQ(probe::pixel(x, y2), value) << x << "," << y2;
    }
    for (int y = y1; y <= y2; ++y) {
        ASSERT_EQ(probe::pixel(x1, y), value) << x1 << "," << y;
        ASSERT_EQ(probe::pixel(x2, y), value) << x2 << "," << y;
    }
}

class Area : public ScreenFixture {
protected:
    // The base set-up must come first: it starts the platform, enters graphics mode and resets the
    // state that the drag tools read. The fill covers the full image window, 592 by 384 pixels,
    // with one index so that a changed or leftover edge pixel stands out.
    void SetUp() override {
        ScreenFixture::SetUp();
        ASSERT_EQ(mouse.mouse_present, 1);
        // A window filled with palette index 6.
        fill_rect(24, 68, 615, 451, 6);
    }
    // The right and bottom limits are read from the view at each call, since the layout can narrow
    // them. The tests here expect 0 for a completed selection and -1 for a cancelled one.
    int drag_window() {
        return drag_selection(24, 68, view.select_right, view.select_bottom);
    }
};

TEST_F(Area, RightClickWithoutDragCancels) {
    script("click 100 100 right\n");
    EXPECT_EQ(drag_window(), -1);
}

TEST_F(Area, EscCancelsAndErasesTheRectangle) {
    const auto before = snapshot();
    script("drag 100 100 150 140\nkey Esc\n");
    EXPECT_EQ(drag_window(), -1);
    // Row 100 held the top edge of the dragged rectangle, so it is scanned over the whole window
    // width for leftovers.
    for (int x = 24; x <= 615; ++x) ASSERT_EQ(probe::pixel(x, 100), 6) << x;
    EXPECT_EQ(snapshot()[100 * 640 + 120], before[100 * 640 + 120]);
}

// Selection bounds are inclusive: left and right both at 100 make a width of 100 - 100 + 1 = 1,
// never 0.
TEST_F(Area, SingleClickSelectsOnePixel) {
    script("click 100 120\nclick 100 120 right\n");
    ASSERT_EQ(drag_window(), 0);
    EXPECT_EQ(selection.sel_left, 100);
    EXPECT_EQ(selection.sel_right, 100);
    EXPECT_EQ(selection.sel_top, 120);
    EXPECT_EQ(selection.sel_bottom, 120);
    set_area_from_selection();
    EXPECT_EQ(work_area.area_width, 1);
    EXPECT_EQ(work_area.area_depth, 1);
}

// The pointer ends 50 pixels left of and above the press, yet the far corner stops at the anchor.
// This keeps right >= left and bottom >= top, so the computed width and depth stay at least 1.
TEST_F(Area, RectangleCannotGrowAboveOrLeftOfItsAnchor) {
    script("drag 200 200 150 150\nclick 150 150 right\n");
    ASSERT_EQ(drag_window(), 0);
    EXPECT_EQ(selection.sel_left, 200);
    EXPECT_EQ(selection.sel_top, 200);
    EXPECT_EQ(selection.sel_right, 200);
    EXPECT_EQ(selection.sel_bottom, 200);
}

// The pointer is still on the menu line (where Select_Area was chosen) when
// the tool starts; a press at its very first read must land in the window.
TEST_F(Area, APressAtTheFirstReadIsInsideTheWindow) {
    script("move 150 8\n");
    // This read takes in the position on the menu line before the tool runs. The second script
    // then begins with the press itself, with no move into the window ahead of it.
    read_mouse();
    script("press left\nmove 600 451\nrelease left\nclick 600 451 right\n");
    ASSERT_EQ(drag_window(), 0);
    EXPECT_GE(selection.sel_left, 24);
    EXPECT_GE(selection.sel_top, 68);
    EXPECT_LE(selection.sel_bottom - selection.sel_top + 1, 384);
    set_area_from_selection();
    // A selection starting above window row 68 would translate to a store row before the image's
    // first one.
    EXPECT_GE(work_area.area_y, store_layout.top_row);
}

TEST_F(Area, OnlyTheLastOfSeveralRectanglesCountsAndStaysDrawn) {
    script("drag 100 100 150 140\ndrag 300 200 320 260\nclick 320 260 right\n");
    ASSERT_EQ(drag_window(), 0);
    EXPECT_EQ(selection.sel_left, 300);
    EXPECT_EQ(selection.sel_bottom, 260);
    // The band shows the complement of what lies under it: 15 XOR 6 = 9 on this fill.
    expect_edges(300, 200, 320, 260, 9);
    for (int x = 100; x <= 150; ++x) ASSERT_EQ(probe::pixel(x, 100), 6) << x;  // first one erased
}

TEST_F(Area, RubberBandShowsTheComplementAndLeavesNoTrace) {
    // Part of the band lies over index 6, part over index 1.
    fill_rect(24, 68, 130, 451, 1);
    const auto before = snapshot();
    script("drag 100 100 150 130\nclick 150 130 right\n");
    ASSERT_EQ(drag_window(), 0);
    EXPECT_EQ(probe::pixel(140, 100), 9);   // 15 XOR 6
    EXPECT_EQ(probe::pixel(110, 100), 14);  // 15 XOR 1
    EXPECT_EQ(probe::pixel(150, 115), 9);
    EXPECT_EQ(probe::pixel(125, 115), 1);   // inside: untouched
    // A completed selection stays drawn when the tool returns, so the test removes it before
    // comparing with the earlier picture.
    restore_edges(0, selection.sel_left, selection.sel_top, selection.sel_right, selection.sel_bottom);
    auto after = snapshot();
    // The message lines show the positions; compare the window only.
    for (int y = 68; y <= 451; ++y)
        for (int x = 24; x <= 615; ++x) ASSERT_EQ(after[y * 640 + x], before[y * 640 + x]) << x << "," << y;
}

TEST_F(Area, PositionsShownAreImageCoordinatesWithTheScrollOffset) {
    image_view.scroll_x = 7;
    image_view.scroll_y = 2 + 30;
    script("drag 34 78 44 90\nclick 44 90 right\n");
    ASSERT_EQ(drag_window(), 0);
    // Anchor (10 + 7, 10 + 30) at row 3, column 61; corner at row 2, column 71.
    EXPECT_TRUE(probe::text_at(2, 61, "  17,  40"));
    // Window offset plus scroll, with the 2 store rows ahead of the image left out of scroll_y: 44
    // - 24 + 7 = 27 and 90 - 68 + 30 = 52.
    EXPECT_TRUE(probe::text_at(2, 71, "  27,  52"));
}

// Worked through: x is 30 - 24 + 10 = 16, y is 70 - 68 + 50 = 52, width 39 - 30 + 1 = 10 and depth
// 84 - 70 + 1 = 15. The window row, 70 - 68 = 2, leaves the scroll out because it says where to
// redraw on the screen, not where to read in the store.
TEST_F(Area, SelectionBecomesAStoreAreaThroughTheScrollPosition) {
    image_view.scroll_x = 10;
    image_view.scroll_y = 50;
    drag.anchor_x = 30, drag.anchor_y = 70;
    selection = {30, 70, 39, 84};
    set_area_from_selection();
    EXPECT_EQ(work_area.area_x, 16);
    EXPECT_EQ(work_area.area_width, 10);
    EXPECT_EQ(work_area.area_y, 52);
    EXPECT_EQ(work_area.area_depth, 15);
    EXPECT_EQ(work_area.area_window_row, 2);
    EXPECT_EQ(drag.selected_rect_copy[0], 30);
    EXPECT_EQ(drag.selected_rect_copy[3], 84);
}

// The corner is placed so that the new size counts from the selection's own top left corner. For
// the first case, 104 - 100 + 1 = 5 pixels against 3 gives 166.7, shown as 167. The figure is
// right-aligned, so the padding is part of the expected text.
TEST_F(Area, SizePercentRoundsTheRatio) {
    const struct {
        int selected, dragged;
        const char* shown;
    } cases[] = {{3, 5, "    167%"}, {4, 2, "     50%"}, {10, 10, "    100%"}, {1, 20, "   2000%"}};
    for (const auto& c : cases) {
        selection = {100, 100, 100 + c.selected - 1, 100 + c.selected - 1};
        drag.corner_x = drag.corner_y = 100 + c.dragged - 1;
        show_size_percent();
        EXPECT_TRUE(probe::text_at(3, 5, std::string("Width = ") + c.shown)) << c.selected;
        EXPECT_TRUE(probe::text_at(4, 5, std::string("Depth = ") + c.shown)) << c.selected;
    }
}

// Two rectangles are on screen at once and share their top left corner and parts of two edges.
// Cancelling the second must leave those shared pixels showing the first.
TEST_F(Area, EscInNewSizeRemovesOnlyTheNewSizeRectangle) {
    script("drag 100 100 140 130\nclick 140 130 right\n");
    select_area_by_mouse();
    ASSERT_FALSE(area_cancelled);
    expect_edges(100, 100, 140, 130, 9);
    script("idle 1\nmove 180 170\nidle 3\nkey Esc\n");
    EXPECT_EQ(drag_new_size(100, 100, 615, 451), -1);
    EXPECT_EQ(drag.anchor_x, 100);
    EXPECT_EQ(drag.corner_x, 180);
    expect_edges(100, 100, 140, 130, 9);
    // These two points lie on the right and bottom edges of the cancelled rectangle, clear of the
    // selection.
    EXPECT_EQ(probe::pixel(180, 150), 6);
    EXPECT_EQ(probe::pixel(160, 170), 6);
    erase_selected_rect();
    expect_edges(100, 100, 140, 130, 6);
}

TEST_F(Area, NewSizeStartsAtTheSelectionCornerAndShowsItsPercent) {
    script("drag 100 100 102 102\nclick 102 102 right\n");
    select_area_by_mouse();
    script("idle 1\nmove 104 104\nidle 3\nclick 104 104 right\n");
    EXPECT_EQ(drag_new_size(100, 100, 615, 451), 0);
    EXPECT_EQ(drag.anchor_x, 100);
    EXPECT_EQ(drag.corner_x, 104);
    EXPECT_TRUE(probe::text_at(3, 5, "Width =     167%"));
    // The newer rectangle is erased first, then the one it was drawn over; the shared edges must
    // end up at the fill index again.
    erase_new_size_rect();
    erase_selected_rect();
    expect_edges(100, 100, 104, 104, 6);
}

// The area is 21 by 11 pixels and keeps that size while moving. With the far corner held at (615,
// 451), the near one is 615 - 20 = 595 and 451 - 10 = 441.
TEST_F(Area, MovedAreaFollowsThePointerAndStaysInThePane) {
    script("drag 100 100 120 110\nclick 120 110 right\n");
    select_area_by_mouse();
    script("move 300 250\nidle 3\nmove 700 470\nidle 3\nclick 700 470 right\n");
    EXPECT_EQ(drag_moved_area(), 0);
    // Pushed against the window's bottom right corner.
    EXPECT_EQ(drag.corner_x, 615);
    EXPECT_EQ(drag.corner_y, 451);
    EXPECT_EQ(drag.anchor_x, 595);
    EXPECT_EQ(drag.anchor_y, 441);
    expect_edges(595, 441, 615, 451, 9);
    expect_edges(100, 100, 120, 110, 6);  // the selection itself is gone
    EXPECT_EQ(probe::pixel(300, 250), 6);
}

// One path through the area menu: whether an image is stored, whether a mouse is present, the
// scripted input, and a result that is 0 when no area gets chosen.
struct FrameCase {
    const char* name;
    bool image, mouse;
    std::string keys;
    int result;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

// Area already derives from testing::Test, so only the parameter interface is added; TestWithParam
// would bring in Test a second time.
class Frame : public Area, public ::testing::WithParamInterface<FrameCase> {};

int stored_pixel(int x, int y) { return (x + 3 * y) & 0xFF; }

TEST_P(Frame, ChoosesTheAreaAndRedrawsIt) {
    const FrameCase& c = GetParam();
    if (c.image) store_image(592, 100, stored_pixel);
    fill_rect(24, 68, 615, 451, 6);
    // Set after SetUp, which insists on a mouse being present.
    mouse.mouse_present = c.mouse;
    script(c.keys);
    // The returned optional and area_cancelled must agree: a value exactly when the area was not
    // cancelled.
    EXPECT_EQ(run_area_command(OperationId::SHARPEN, StrengthSettings{}).has_value(),
              c.result != 0);
    EXPECT_EQ(area_cancelled, c.result == 0);
    // A chosen area is redrawn from the store; a cancelled one is left alone.
    const int expected = c.result ? stored_pixel(50, 20) >> 4 : 6;
    EXPECT_EQ(probe::pixel(24 + 50, 68 + 20), expected);
}

// Covers window columns 50 to 60 and rows 20 to 25, 11 by 6 pixels; the right click ends the
// selection.
const std::string DRAG = "drag 74 88 84 93\nclick 84 93 right\n";

// In the first menu item 1 is the entire image and item 2 a selection; in the question that
// follows, item 1 accepts and item 2 declines. The cases lacking an image or a mouse get a single
// Enter in place of an answer.
INSTANTIATE_TEST_SUITE_P(
    Choices, Frame,
    ::testing::Values(FrameCase{"back", true, true, "key Esc\n", 0},
                      FrameCase{"entire_without_image", false, true, item(1) + "key Enter\n", 0},
                      FrameCase{"entire_no", true, true, item(1) + item(2), 0},
                      FrameCase{"entire_yes", true, true, item(1) + item(1), 1},
                      FrameCase{"select_without_mouse", true, false, item(2) + "key Enter\n", 0},
                      FrameCase{"select_right_click_only", true, true,
                                item(2) + "click 84 93 right\n", 0},
                      FrameCase{"select_no", true, true, item(2) + DRAG + item(2), 0},
                      FrameCase{"select_yes", true, true, item(2) + DRAG + item(1), 1}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The width is the image's 300, not the 592-byte row stride, and the first row is 2 because the
// image starts at that store row.
TEST_F(Area, EntireImageCoversEveryImageRow) {
    store_image(300, 40, stored_pixel);
    script(item(1) + item(1));
    choose_work_area();
    ASSERT_FALSE(area_cancelled);
    EXPECT_EQ(work_area.area_x, 0);
    EXPECT_EQ(work_area.area_width, 300);
    EXPECT_EQ(work_area.area_y, 2);
    EXPECT_EQ(work_area.area_depth, 40);
    EXPECT_EQ(work_area.area_window_row, 0);
}

TEST_F(Area, SelectedAreaIsErasedAfterTheQuestion) {
    store_image(592, 100, stored_pixel);
    fill_rect(24, 68, 615, 451, 6);
    script(item(2) + DRAG + item(1));
    choose_work_area();
    ASSERT_FALSE(area_cancelled);
    EXPECT_EQ(work_area.area_x, 50);
    EXPECT_EQ(work_area.area_width, 11);
    EXPECT_EQ(work_area.area_y, 22);
    EXPECT_EQ(work_area.area_depth, 6);
    // The coordinates checked above survive the erasing: only the drawn edges go, not the chosen
    // area.
    expect_edges(74, 88, 84, 93, 6);
}

TEST_F(Area, PreviewModeConfinesTheSelectionToTheSourcePane) {
    store_image(300, 100, stored_pixel);
    store_layout.preview_mode = 1;
    // The pane limits are derived from preview_mode, so the layout has to be applied again before
    // anything is dragged.
    apply_layout();
    update_scroll_limits();
    ASSERT_EQ(view.select_right, 317);
    script(item(2) + "drag 300 100 500 200\nclick 500 200 right\n" + item(1));
    choose_work_area();
    ASSERT_FALSE(area_cancelled);
    // The drag runs on to column 500, but the right edge stops at the source pane's last column.
    // That leaves 317 - 300 + 1 = 18 columns, starting at image column 300 - 24 = 276.
    EXPECT_EQ(selection.sel_right, 317);
    EXPECT_EQ(work_area.area_x, 276);
    EXPECT_EQ(work_area.area_width, 18);
}

}  // namespace
