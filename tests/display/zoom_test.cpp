// The Display menu's views: magnified cells and the hex table as drawn, the
// panels' places and saved screens, the view loop driven by scripted input
// (navigation, side switches, painting, the gray-value slider, no mouse,
// preview mode), the Zoom_In memory check and the reduced Zoom_Out picture.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "view/view_layout.h"
#include "core/state.h"
#include "display/render.h"
#include "display/screen_fixture.h"
#include "display/screen_probe.h"
#include "display/zoom.h"
#include "display/zoom_draw.h"
#include "display/zoom_view.h"
#include "support/e2e.h"
#include "ui/messages.h"

namespace {

// Neighbouring pixels differ in their top four bits (the shown index) and in
// their low ones (the hex table).
int image_pixel(int x, int y) { return (((x + 3 * y) & 15) << 4) | ((x * 7 + y) & 15); }

std::vector<uint8_t> snapshot() {
    const uint8_t* p = platform::screen_pixels();
    return std::vector<uint8_t>(p, p + platform::SCREEN_WIDTH * platform::SCREEN_HEIGHT);
}

// Pixels of the rectangle that differ between two pictures of the screen.
int differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int x1, int y1,
                int x2, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += a[size_t(y) * 640 + x] != b[size_t(y) * 640 + x];
    return n;
}

// Everything from the image window's outer frame down: the menu line and the
// message area belong to the menus.
int window_differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    return differences(a, b, 0, 65, 639, 479);
}

uint8_t stored(uint32_t row, uint16_t column) {
    uint8_t v = 0;
    store_read_row(&v, 1, row, column);
    return v;
}

// ---- drawing ---------------------------------------------------------------

TEST(ZoomGeometry, EverySavedPanelFitsTheSaveBlock) {
    const struct {
        PanelKind kind;
        PanelSide side;
        int draw_x, width;
    } places[] = {{ZOOM_PANEL, PANEL_RIGHT, 362, 254},
                  {ZOOM_PANEL, PANEL_LEFT, 24, 254},
                  {DATA_PANEL, PANEL_RIGHT, 352, 263},
                  {DATA_PANEL, PANEL_LEFT, 24, 263}};
    for (const auto& c : places) {
        const PanelPlace p = panel_place(c.kind, c.side);
        EXPECT_LE(platform::block_bytes(p.save_x1, p.save_y1, p.save_x2, p.save_y2),
                  size_t(SCREEN_SAVE_SIZE))
            << c.kind << "/" << c.side;
        EXPECT_EQ(p.draw_x, c.draw_x);
        // The drawing area lies inside the window and inside the box.
        EXPECT_GE(p.draw_x, 24);
        EXPECT_LE(p.draw_x + c.width - 1, 615);
        EXPECT_GE(p.draw_x, p.frame_x1);
        EXPECT_LE(p.draw_x + c.width - 1, p.frame_x2);
    }
    // The largest block a view reads fits the scratch buffer.
    for (int f : {2, 4, 8, 16}) {
        const ZoomGeometry g = zoom_geometry(f);
        EXPECT_LE((g.columns + 1) * g.rows, SCRATCH_BUFFER_SIZE);
        const int grid_line = f > 4 ? 1 : 0;
        EXPECT_LE(g.grid_offset + g.columns * f + grid_line, 254) << f;
        EXPECT_LE(g.grid_offset + g.rows * f + grid_line, 384) << f;
    }
}

class ZoomDrawing : public ScreenFixture {};

// A 3 x 2 block (rows 4 bytes apart, the fourth byte never shown) drawn at
// (100, 100) over a screen of index 3.
TEST_F(ZoomDrawing, CellsFillTheirSquaresAndOnlyWideCellsGetAGrid) {
    const uint8_t block[8] = {0x10, 0x20, 0x40, 0xA0, 0x50, 0x60, 0x70, 0xA0};
    for (int f : {2, 4, 8, 16}) {
        fill_rect(0, 0, 639, 479, 3);
        draw_magnified(block, 2, 100, 100, f, 3);
        const bool grid = f > 4;
        for (int y = 90; y < 100 + 2 * f + 10; ++y)
            for (int x = 90; x < 100 + 3 * f + 10; ++x) {
                const int dx = x - 100, dy = y - 100;
                int want = 3;
                const int last_x = 3 * f - (grid ? 0 : 1), last_y = 2 * f - (grid ? 0 : 1);
                if (dx >= 0 && dy >= 0 && dx <= last_x && dy <= last_y) {
                    if (grid && (dx % f == 0 || dy % f == 0))
                        want = 15;
                    else
                        want = block[(dy / f) * 4 + dx / f] >> 4;
                }
                ASSERT_EQ(probe::pixel(x, y), want) << "f " << f << " at " << dx << "," << dy;
            }
    }
}

TEST_F(ZoomDrawing, DataTableShowsHexValuesBesideOutlinedCells) {
    std::vector<uint8_t> block(size_t(DATA_ROWS) * (DATA_COLUMNS + 1), 0xEE);
    for (int i = 0; i < int(DATA_ROWS); ++i)
        for (int j = 0; j < int(DATA_COLUMNS); ++j)
            block[size_t(i) * (DATA_COLUMNS + 1) + j] = uint8_t(image_pixel(j, i));
    fill_rect(0, 0, 639, 479, 0);
    // The right-hand panel's drawing area: text from row 6, column 45.
    draw_data_table(block.data(), DATA_ROWS, DATA_COLUMNS, 352, 68, 12, 16);
    for (int i : {0, 11, 22}) {
        std::string line;
        for (int j = 0; j < int(DATA_COLUMNS); ++j) {
            char cell[4];
            std::snprintf(cell, sizeof cell, " %02X", unsigned(image_pixel(j, i)));
            line += cell;
        }
        EXPECT_TRUE(probe::text_at(6 + i, 45, line)) << "row " << i;
    }
    // Cells from (530, 78), 12 x 16, outlined on a shared grid.
    for (int i = 0; i < int(DATA_ROWS); ++i)
        for (int j = 0; j < int(DATA_COLUMNS); ++j) {
            const int x = 530 + 12 * j, y = 78 + 16 * i;
            ASSERT_EQ(probe::pixel(x + 6, y + 8), image_pixel(j, i) >> 4) << i << "," << j;
            ASSERT_EQ(probe::pixel(x, y + 8), 15);
            ASSERT_EQ(probe::pixel(x + 6, y), 15);
        }
    EXPECT_EQ(probe::pixel(530 + 84, 78 + 8), 15);   // the last column's right edge
    EXPECT_EQ(probe::pixel(530 + 85, 78 + 8), 0);    // and nothing past it
    EXPECT_EQ(probe::pixel(530 + 6, 78 + 368), 15);  // the bottom edge
    EXPECT_EQ(probe::pixel(530 + 6, 78 + 369), 0);
}

TEST_F(ZoomDrawing, OnePixelOfASavedBlockChangesAndNothingElse) {
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) fill_rect(50 + x, 60 + y, 50 + x, 60 + y, (x + y) & 15);
    const std::vector<uint8_t> before = snapshot();
    // 13 wide: the pixel lies in the second byte of each plane row.
    std::vector<uint8_t> block(platform::block_bytes(51, 61, 63, 64));
    platform::save_block(51, 61, 63, 64, block.data());
    set_block_pixel(block.data(), 9, 2, 11);
    for (auto [dx, dy] : {std::pair{13, 0}, {0, 4}, {-1, 0}, {0, -1}})
        set_block_pixel(block.data(), dx, dy, 11);  // outside: nothing
    put_screen_block(51, 61, block.data());
    EXPECT_EQ(probe::pixel(60, 63), 11);
    EXPECT_EQ(differences(before, snapshot(), 0, 0, 639, 479), 1);
}

// ---- the views -------------------------------------------------------------

class ZoomViews : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        ASSERT_EQ(mouse.mouse_present, 1);
        zoom_edit_value = 128;
        zoom_row_limit = 0;
        store_image(600, 500, image_pixel);
        show_window();
    }

    // A store holding only this image: every row below it is zero.
    void fresh_image(int width, int depth, uint16_t memory_kb = 1024) {
        row_store.extended_kb = memory_kb;
        store_layout.row_stride = uint16_t(width < 592 ? 592 : (width + 1) & ~1);
        compute_capacity();
        clear_rows_from(0);
        store_image(width, depth, image_pixel);
        show_window();
    }

    static void show_window() {
        shell.layout_dirty = 1;
        redraw_view();
        clear_message_area();
    }

    // A screenshot taken by the script while a view runs.
    static std::vector<uint8_t> shot_pixels(const std::string& name) {
        e2e::Shot s;
        EXPECT_TRUE(e2e::read_shot(name, s)) << name;
        if (s.pixels.size() != 640u * 480u) s.pixels.assign(640u * 480u, 0xFF);
        return s.pixels;
    }

    static std::string shot_name(const char* what) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        return std::string("zoom_unit_") + info->name() + "_" + what + ".png";
    }

    // The magnified block as it should stand in a picture: cell (i, j) shows
    // stored pixel (first_column + j, first_row + i).
    static void expect_cells(const std::vector<uint8_t>& pic, int f, int grid_x, int grid_y,
                             int first_column, int first_image_row) {
        const ZoomGeometry g = zoom_geometry(f);
        for (int i = 0; i < int(g.rows); ++i)
            for (int j = 0; j < int(g.columns); ++j) {
                const int x = grid_x + j * f + f / 2, y = grid_y + i * f + f / 2;
                ASSERT_EQ(pic[size_t(y) * 640 + x],
                          image_pixel(first_column + j, first_image_row + i) >> 4)
                    << "f " << f << " cell " << i << "," << j;
            }
    }
};

TEST_F(ZoomViews, FirstBlockIsShownAtOnceAndTheScreenComesBack) {
    for (int f : {2, 4, 8, 16}) {
        const auto before = snapshot();
        const std::string name = shot_name(std::to_string(f).c_str());
        script("idle 2\nshot " + name + "\npress right\nrelease right\n");
        zoom_view(f);
        const ZoomGeometry g = zoom_geometry(f);
        const auto during = shot_pixels(name);
        // The panel on the right; the pointer starts at the window's top left
        // corner plus the half widths: the block from image (0, 0).
        expect_cells(during, f, 362 + g.grid_offset, 68 + g.grid_offset, 0, 0);
        const int gx = 362 + g.grid_offset, gy = 68 + g.grid_offset;
        EXPECT_EQ(during[size_t(gy + f / 2) * 640 + gx], f > 4 ? 15 : image_pixel(0, 0) >> 4);
        char centre[24];
        std::snprintf(centre, sizeof centre, "%4d,%4d", int(g.columns / 2), int(g.rows / 2));
        EXPECT_TRUE(probe::picture_has_text(during, 2, 71, centre)) << f;
        EXPECT_TRUE(probe::picture_has_text(during, 3, 71, centre)) << f;
        EXPECT_EQ(window_differences(before, snapshot()), 0) << "f " << f;
        show_window();
    }
}

// Holding the left button right of the window's middle moves the panel to
// the left; back left of it, to the right. Each move puts back exactly the
// screen the panel had covered.
TEST_F(ZoomViews, PanelsSwitchSidesAndPutTheScreenBack) {
    const struct {
        const char* name;
        bool data;
    } views[] = {{"zoom", false}, {"data", true}};
    for (const auto& v : views) {
        const auto before = snapshot();
        const std::string left = shot_name((std::string(v.name) + "_left").c_str());
        const std::string right = shot_name((std::string(v.name) + "_right").c_str());
        script("press left\nmove 500 200\nidle 2\nshot " + left + "\nmove 100 210\nidle 2\nshot " +
               right + "\nrelease left\nidle 2\npress right\nrelease right\n");
        if (v.data)
            data_view();
        else
            zoom_view(16);
        const auto at_left = shot_pixels(left);
        const auto at_right = shot_pixels(right);
        const PanelKind kind = v.data ? DATA_PANEL : ZOOM_PANEL;
        const PanelPlace r = panel_place(kind, PANEL_RIGHT), l = panel_place(kind, PANEL_LEFT);
        EXPECT_EQ(differences(before, at_left, r.save_x1, r.save_y1, r.save_x2, r.save_y2), 0)
            << v.name << ": the right-hand place after the move left";
        EXPECT_EQ(differences(before, at_right, l.save_x1, l.save_y1, l.save_x2, l.save_y2), 0)
            << v.name << ": the left-hand place after the move back";
        EXPECT_EQ(window_differences(before, snapshot()), 0) << v.name;
        // What each panel shows: the block around the pointer's last place.
        if (v.data) {
            char centre[4];
            std::snprintf(centre, sizeof centre, " %02X", unsigned(image_pixel(476, 132)));
            EXPECT_TRUE(probe::picture_has_text(at_left, 6 + 11, 4 + 9, centre));
            std::snprintf(centre, sizeof centre, " %02X", unsigned(image_pixel(76, 142)));
            EXPECT_TRUE(probe::picture_has_text(at_right, 6 + 11, 45 + 9, centre));
        } else {
            expect_cells(at_left, 16, 24 + 7, 68 + 7, 476 - 7, 132 - 11);
            expect_cells(at_right, 16, 362 + 7, 68 + 7, 76 - 7, 142 - 11);
        }
        show_window();
    }
}

// With the pointer pushed to each corner the block stays inside the shown
// part of the store; the last block read is left in the scratch buffer.
TEST_F(ZoomViews, BlockNeverLeavesTheShownRowsAndColumns) {
    const struct {
        int memory_kb, depth, x, y;
        int first_column, first_image_row;
    } cases[] = {
        {1024, 500, -100, -100, 0, 0},
        {1024, 500, 1000, -100, 592 - 15, 0},
        {1024, 500, -100, 1000, 0, 384 - 23},
        {1024, 500, 1000, 1000, 592 - 15, 384 - 23},
        // A store too small for the window: 300 rows, 296 for the image.
        {176, 200, 1000, 1000, 592 - 15, 296 - 23},
    };
    for (const auto& c : cases) {
        fresh_image(600, c.depth, uint16_t(c.memory_kb));
        script("press left\nmove " + std::to_string(c.x) + " " + std::to_string(c.y) +
               "\nidle 2\nrelease left\npress right\nrelease right\n");
        zoom_view(16);
        for (int i = 0; i < 23; ++i)
            for (int j = 0; j < 15; ++j) {
                const int x = c.first_column + j, y = c.first_image_row + i;
                ASSERT_EQ(buffers.scratch_buffer[i * 16 + j], y < c.depth ? image_pixel(x, y) : 0)
                    << c.x << "," << c.y << " memory " << c.memory_kb << " cell " << i << "," << j;
            }
    }
}

// A painted pixel changes in the store, in its cell and in the window at once.
TEST_F(ZoomViews, PaintingChangesStoreCellAndWindowTogether) {
    const auto before = snapshot();
    const std::string name = shot_name("painted");
    // Cell (4, 5) of the block from image (0, 0): grid at (369, 75).
    const int px = 369 + 1 + 16 * 4 + 7, py = 75 + 1 + 16 * 5 + 7;
    script("key Space\nmove " + std::to_string(px) + " " + std::to_string(py) +
           "\npress left\nidle 2\nrelease left\nshot " + name + "\nkey Esc\n");
    zoom_view(16);
    const auto during = shot_pixels(name);
    EXPECT_EQ(stored(2 + 5, 4), 128);
    EXPECT_EQ(during[size_t(75 + 16 * 5 + 8) * 640 + 369 + 16 * 4 + 8], 8);
    EXPECT_EQ(during[size_t(68 + 5) * 640 + 24 + 4], 8);
    EXPECT_TRUE(probe::picture_has_text(during, 2, 71, "   4,   5"));
    // Afterwards only that pixel of the window differs.
    const auto after = snapshot();
    EXPECT_EQ(after[size_t(68 + 5) * 640 + 24 + 4], 8);
    EXPECT_EQ(window_differences(before, after), 1);
    // Its neighbours in the store are untouched.
    EXPECT_EQ(stored(2 + 5, 3), image_pixel(3, 5));
    EXPECT_EQ(stored(2 + 5, 5), image_pixel(5, 5));
    EXPECT_EQ(stored(2 + 4, 4), image_pixel(4, 4));
}

// Painting with the pointer on every pixel of one cell paints that cell's
// pixel and no other, at each factor: at 2x and 4x a cell is exactly the
// factor's pixels; at 8x and 16x a cell's pixels start one past its grid
// line, and the pointer on the line before the cell names the cell before.
TEST_F(ZoomViews, EveryPixelOfACellPaintsThatCell) {
    struct Case {
        int f;
        int from;  // the cell's first pixel from the cell's left (top) edge
    };
    for (const Case c : {Case{2, 0}, Case{4, 0}, Case{8, 1}, Case{16, 1}}) {
        SCOPED_TRACE(c.f);
        fresh_image(600, 500);
        const ZoomGeometry g = zoom_geometry(c.f);
        const int gx = 362 + g.grid_offset, gy = 68 + g.grid_offset;
        const int column = 3, row = 2;  // the cell, and the image pixel it shows
        std::string moves = "key Space\n";
        for (int dy = c.from; dy < c.from + c.f; ++dy)
            for (int dx = c.from; dx < c.from + c.f; ++dx) {
                moves += "move " + std::to_string(gx + column * c.f + dx) + " " +
                         std::to_string(gy + row * c.f + dy) + "\n";
                if (moves.find("press") == std::string::npos) moves += "press left\n";
            }
        script(moves + "idle 2\nrelease left\nkey Esc\n");
        zoom_view(c.f);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(stored(uint32_t(2 + y), uint16_t(x)),
                          x == column && y == row ? 128 : image_pixel(x, y))
                    << "pixel " << x << "," << y;
        if (!zoom_has_grid(c.f)) continue;
        // On the grid line left of the cell, and on the one above it.
        fresh_image(600, 500);
        script("key Space\nmove " + std::to_string(gx + column * c.f) + " " +
               std::to_string(gy + row * c.f + 2) + "\npress left\nidle 2\nrelease left\n"
               "move " + std::to_string(gx + column * c.f + 2) + " " + std::to_string(gy + row * c.f) +
               "\npress left\nidle 2\nrelease left\nkey Esc\n");
        zoom_view(c.f);
        EXPECT_EQ(stored(2 + row, column - 1), 128);
        EXPECT_EQ(stored(2 + row - 1, column), 128);
        EXPECT_EQ(stored(2 + row, column), image_pixel(column, row));
    }
}

// At the far right of the stored row the shown block ends at the row's last
// byte; painting there writes nothing into the next row.
TEST_F(ZoomViews, PaintingAtTheRowsEndLeavesTheNextRowAlone) {
    image_view.scroll_x = 8;  // 600 - 592: the last columns are shown
    show_window();
    script("press left\nmove 1000 200\nidle 2\nrelease left\nkey Space\nmove 1000 0\n"
           "press left\nidle 2\nrelease left\nkey Esc\n");
    zoom_view(16);
    // Pointer (608, 200): centre column 592, block columns 585..599; centre
    // store row 2 + 132, so the top cell row is store row 123.
    const uint32_t row = 2 + 200 - 68 - 11;
    EXPECT_EQ(stored(row, 599), 128);
    EXPECT_EQ(stored(row + 1, 0), image_pixel(0, int(row + 1 - 2)));
    EXPECT_EQ(stored(row, 598), image_pixel(598, int(row - 2)));
}

// With the panel on the left at 2x, a pixel of the block lies under the
// panel: the panel is not drawn over, and the window shows the pixel once the
// panel has moved away and after the view has closed.
TEST_F(ZoomViews, PaintedPixelUnderThePanelShowsOnceThePanelMovesAway) {
    const auto before = snapshot();
    const std::string ready = shot_name("ready"), painted = shot_name("painted");
    // Pointer (324, 218): centre (300, image row 150); panel left (300 > 296);
    // block columns 237..363, image rows 55..245. Cell (0, 0) is image (237,
    // 55), at window (261, 123), which the left panel covers.
    const std::string moved = shot_name("moved");
    script("press left\nmove 324 218\nidle 2\nrelease left\nkey Space\nmove 25 69\nidle 2\nshot " +
           ready + "\npress left\nidle 2\nrelease left\nshot " + painted +
           "\nkey Space\nidle 2\npress left\nmove 100 218\nidle 2\nrelease left\nshot " + moved +
           "\nkey Esc\n");
    zoom_view(2);
    const auto at_ready = shot_pixels(ready), at_painted = shot_pixels(painted);
    // Back on the right, the panel uncovers the painted pixel.
    EXPECT_EQ(shot_pixels(moved)[size_t(123) * 640 + 261], 8);
    EXPECT_EQ(stored(2 + 55, 237), 128);
    // Only the painted cell (2 x 2 at the grid's corner) changed on the screen.
    EXPECT_EQ(differences(at_ready, at_painted, 0, 65, 639, 479), 4);
    EXPECT_EQ(at_painted[size_t(69) * 640 + 25], 8);
    const auto after = snapshot();
    EXPECT_EQ(after[size_t(123) * 640 + 261], 8);
    EXPECT_EQ(window_differences(before, after), 1);
}

TEST_F(ZoomViews, TabSetsTheGrayValueInEditModeOnly) {
    // Tab while navigating does nothing; in edit mode it opens the slider,
    // where two steps right and Enter give 130.
    script("key Tab\nidle 2\nkey Space\nkey Tab\nkey Right\nkey Right\nkey Enter\n"
           "move 378 84\npress left\nidle 2\nrelease left\nkey Esc\n");
    zoom_view(16);
    EXPECT_EQ(zoom_edit_value, 130);
    EXPECT_EQ(stored(2, 0), 130);
}

TEST_F(ZoomViews, WithoutAMouseTheFirstBlockShowsAndTheViewEnds) {
    for (bool data : {false, true}) {
        mouse.mouse_present = 0;
        const auto before = snapshot();
        const std::string name = shot_name(data ? "data" : "zoom");
        script("idle 2\nshot " + name + "\nkey Enter\n");
        if (data)
            data_view();
        else
            zoom_view(16);
        const auto during = shot_pixels(name);
        EXPECT_TRUE(probe::picture_has_text(during, 3, 5, "ERROR - Mouse Required"));
        if (!data) expect_cells(during, 16, 369, 75, 0, 0);
        EXPECT_EQ(window_differences(before, snapshot()), 0);
        mouse.mouse_present = 1;
    }
}

// Preview mode is suspended while the Zoom_In menu runs and back afterwards;
// meanwhile the views read and paint only the source half. The store here
// holds 771 rows of 600: the halves start at rows 0 and 385, and a window of
// 384 rows from row 2 would reach row 385.
TEST_F(ZoomViews, PreviewModeKeepsTheViewsToTheSourceHalf) {
    row_store.extended_kb = 452;
    store_image(600, 100, image_pixel);
    store_layout.preview_mode = 1;
    apply_layout();
    update_scroll_limits();
    ASSERT_EQ(store_layout.preview_mode, 1);
    ASSERT_EQ(store_layout.result_offset, 385);
    prepare_result_half();
    show_window();
    std::vector<uint8_t> result_half(size_t(771 - 385) * 600);
    store_read_row(result_half.data(), uint32_t(result_half.size()), 385, 0);

    // Image > 2X; push the block to the bottom; paint the bottom-left cell.
    script(item(1) + item(1) + "idle 10\npress left\nmove 100 1000\nidle 2\n" +
           "release left\nkey Space\nmove 0 1000\npress left\nidle 2\nrelease left\n" +
           "key Esc\nkey Esc\nkey Esc\n");
    zoom_in_menu();

    std::vector<uint8_t> after(result_half.size());
    store_read_row(after.data(), uint32_t(after.size()), 385, 0);
    EXPECT_TRUE(after == result_half) << "the result half changed";
    // The block's last row is the source half's last row, 384.
    EXPECT_EQ(stored(384, uint16_t(100 - 24 - 63)), 128);
    EXPECT_EQ(store_layout.preview_mode, 1);
    EXPECT_EQ(view.pane_width, 294);
    EXPECT_EQ(image_view.scroll_limit_x, 600 - 294);
}

TEST_F(ZoomViews, ZoomInNeedsAStoreOfMoreThan200Rows) {
    row_store.extended_kb = 100;  // 172 rows of 592
    store_image(100, 50, image_pixel);
    const std::string name = shot_name("refused");
    script(item(1) + "idle 2\nshot " + name + "\nkey Enter\nkey Esc\n");
    display_menu();
    EXPECT_TRUE(probe::picture_has_text(shot_pixels(name), 3, 5, "ERROR - Insufficient Memory"));
}

// Zoom_Out: every step-th pixel of every step-th row from the window's top
// left corner, step = max(stride / 593 + 1, depth / 385 + 1) + 1.
TEST_F(ZoomViews, ZoomOutShowsEveryStepthPixel) {
    const struct {
        int width, depth, step;
    } cases[] = {{592, 384, 2}, {600, 400, 3}, {2048, 100, 5}, {100, 1000, 4}};
    for (const auto& c : cases) {
        fresh_image(c.width, c.depth);
        const std::string name = shot_name(std::to_string(c.width).c_str());
        script("idle 2\nshot " + name + "\nkey Enter\n");
        zoom_out();
        EXPECT_TRUE(
            probe::picture_has_text(shot_pixels(name), 4, 5, "Press any key to continue"));
        EXPECT_EQ(shell.layout_dirty, 1);
        const int stride = store_layout.row_stride;
        for (int j = 0; j < 384; ++j)
            for (int k = 0; k < 592; ++k) {
                const int x = k * c.step, y = j * c.step;
                int want = 0;
                if (k < stride / c.step && x < c.width && y < c.depth) want = image_pixel(x, y) >> 4;
                ASSERT_EQ(probe::pixel(24 + k, 68 + j), want)
                    << c.width << "x" << c.depth << " at " << k << "," << j;
            }
    }
}

}  // namespace
