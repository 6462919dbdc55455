// Cells of magnified pixels drawn a screen row at a time: each row of cells
// is laid out once as palette indices, packed into a one-row planar block and
// put on the screen for every pixel row of the cells, so no call is made per
// source pixel.
#include "display/zoom_draw.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "display/render.h"
#include "ui/messages.h"
#include "ui/dialogs.h"
#include "ui/screen.h"

namespace {

// Widest row of cells drawn at once: the screen's width and the grid's last line.
constexpr int MAX_LINE = 641;
// Rounded up to whole bytes: (641 + 7) / 8 is 81, so the widest line's last pixel still has a byte
// in each plane.
constexpr int PLANE_BYTES = (MAX_LINE + 7) / 8;
// The palette index sits in the high four bits, like a stored pixel value, so grid lines and
// pixels go through the same packing.
constexpr uint8_t GRID_VALUE = uint8_t(foreground_color << 4);

// A screen block one pixel row high: a four-byte header with width and height, low byte first,
// then four bit planes. A width of 641 is stored as 0x81, 0x02.
struct RowBlock {
    uint8_t bytes[4 + 4 * PLANE_BYTES];
    void set_width(int width) {
        bytes[0] = uint8_t(width & 0xFF);
        bytes[1] = uint8_t(width >> 8);
        bytes[2] = 1;
        bytes[3] = 0;
    }
};

void draw_cells(const uint8_t* block, int rows, int columns, int x, int y, int w, int h) {
    if (block == nullptr || rows <= 0 || columns <= 0 || w <= 0 || h <= 0) return;
    const bool grid = zoom_has_grid(w);
    const int extra = grid ? 1 : 0;
    if (columns * w + extra > MAX_LINE) columns = (MAX_LINE - extra) / w;
    const int width = columns * w + extra;
    const size_t stride = size_t(columns) + 1;

    static uint8_t line[MAX_LINE];
    static RowBlock cells, rule;
    cells.set_width(width);
    if (grid) {
        rule.set_width(width);
        std::memset(line, GRID_VALUE, size_t(width));
        pack_row_planes(line, rule.bytes + 4, uint32_t(width), 1, uint32_t(width));
    }
    for (int i = 0; i < rows; ++i) {
        const uint8_t* source = block + size_t(i) * stride;
        for (int j = 0; j < columns; ++j) std::memset(line + j * w, source[j], size_t(w));
        // Lines go in after the cells and replace each cell's first pixel. Running to j == columns
        // adds the closing line at width - 1.
        if (grid)
            for (int j = 0; j <= columns; ++j) line[j * w] = GRID_VALUE;
        pack_row_planes(line, cells.bytes + 4, uint32_t(width), 1, uint32_t(width));
        const int top = y + i * h;
        // With a grid, the rule takes the top pixel row, so an 8 x 8 cell shows 7 x 7 pixels of
        // its colour.
        for (int k = 0; k < h; ++k)
            put_screen_block(x, top + k, grid && k == 0 ? rule.bytes : cells.bytes);
    }
    if (grid) put_screen_block(x, y + rows * h, rule.bytes);
}

}  // namespace

// With f = 8, offset 8 lies on a line and gives 7 / 8 = 0, while offset 9 gives 1. Positions
// outside the grid are clamped to the nearest cell; count must be at least 1.
int zoom_cell_at(int offset, int f, int count) {
    const int cell = (zoom_has_grid(f) ? offset - 1 : offset) / f;
    return cell < 0 ? 0 : cell > count - 1 ? count - 1 : cell;
}

// Cells plus the offset on both sides always span 254 x 382 pixels, as in 31 * 8 + 2 * 3 = 254.
// The odd counts leave one cell in the exact centre.
ZoomGeometry zoom_geometry(int f) {
    switch (f) {
    case 2: return {127, 191, 0};
    case 4: return {63, 95, 1};
    case 8: return {31, 47, 3};
    default: return {15, 23, 7};
    }
}

PanelPlace panel_place(PanelKind kind, PanelSide side) {
    const ViewLayout& v = view;
    const int top = v.view_top - 1, bottom = v.view_bottom + 1, frame_bottom = v.view_top + 384;
    if (kind == ZOOM_PANEL) {
        if (side == PANEL_LEFT)
            return {v.view_left - 1, top, v.view_left + 257, bottom,
                    v.view_left - 1, top, v.view_left + 254, frame_bottom, v.view_left};
        return {v.view_right - 257, top, v.view_right + 1, bottom,
                v.view_right - 254, top, v.view_right + 1, frame_bottom, v.view_right - 253};
    }
    // Seven data columns need 7 * 24 + 10 + 7 * 12 + 1 = 263 pixels from draw_x, which just fits
    // inside the frame.
    if (side == PANEL_LEFT)
        return {v.view_left - 1, top, v.view_left + 266, bottom,
                v.view_left - 1, top, v.view_left + 263, frame_bottom, v.view_left};
    return {v.view_right - 266, top, v.view_right + 1, bottom,
            v.view_right - 264, top, v.view_right, frame_bottom, v.view_right - 263};
}

// The margin of 2 takes in the two outlines drawn outside the box.
bool panel_covers(const PanelPlace& p, int x, int y) {
    return x >= p.frame_x1 - 2 && x <= p.frame_x2 + 2 && y >= p.frame_y1 - 2 &&
           y <= p.frame_y2 + 2;
}

void draw_magnified(const uint8_t* block, int rows, int x, int y, int f, int columns) {
    draw_cells(block, rows, columns, x, y, f, f);
}

void draw_data_table(const uint8_t* block, int rows, int columns, int x, int y, int cell_width,
                     int cell_height) {
    if (block == nullptr || rows <= 0 || columns <= 0) return;
    const int text_row = y / 16 + 2, text_column = x / 8 + 1;
    show_status(STATUS_WORKING);
    // One text line per block row: " %02X" per value, written in one go.
    char text[3 * 26 + 1];
    if (columns > 26) columns = 26;
    const size_t stride = size_t(columns) + 1;
    for (int i = 0; i < rows; ++i) {
        // Each value writes three characters and a terminator that the next value overwrites; the
        // last terminator ends the line.
        for (int j = 0; j < columns; ++j)
            std::snprintf(text + 3 * j, 4, " %02X", unsigned(block[size_t(i) * stride + size_t(j)]));
        show_text(text_row + i, text_column, foreground_color, text);
    }
    draw_cells(block, rows, columns, x + columns * 24 + 10, y + 10, cell_width, cell_height);
    show_status(STATUS_BLANK);
}

void set_block_pixel(uint8_t* block, int dx, int dy, int colour) {
    if (block == nullptr) return;
    const int width = block[0] | block[1] << 8, height = block[2] | block[3] << 8;
    // Painting passes positions without checking them against the saved block, so those outside
    // are dropped here.
    if (dx < 0 || dy < 0 || dx >= width || dy >= height) return;
    const size_t plane_bytes = (size_t(width) + 7) / 8;
    // Each pixel row holds its four planes one after another, leftmost pixel in the top bit: dx =
    // 10 is byte 1, mask 0x20.
    uint8_t* row = block + 4 + size_t(dy) * 4 * plane_bytes + size_t(dx >> 3);
    const uint8_t bit = uint8_t(0x80 >> (dx & 7));
    // Plane p takes bit p of the colour. Colour 5 sets planes 0 and 2 and must clear 1 and 3, or
    // the old colour would show through.
    for (int p = 0; p < 4; ++p) {
        uint8_t& b = row[size_t(p) * plane_bytes];
        b = (colour >> p & 1) ? uint8_t(b | bit) : uint8_t(b & ~bit);
    }
}
