// Drawing for the magnified and pixel-data views: blocks of pixels as cells,
// the hexadecimal table, and where the two panels sit on either side of the
// image window.
#pragma once

#include <cstdint>

// The block a magnification shows: columns and rows of source pixels, and
// the offset of the cell grid inside the panel.
struct ZoomGeometry {
    uint32_t columns;
    uint32_t rows;
    uint32_t grid_offset;
};
// For 2, 4, 8 or 16; anything else is taken as 16.
ZoomGeometry zoom_geometry(int f);

// Whether cells f pixels wide are drawn with grid lines (see draw_magnified).
constexpr bool zoom_has_grid(int f) { return f > 4; }
// The cell (0 .. count - 1) under a pointer `offset` pixels from the grid's
// left (or top) edge. Without grid lines a cell is exactly f pixels:
// offset / f. With them a cell's pixels start one past its line, so a
// pointer on a line names the cell before it.
int zoom_cell_at(int offset, int f, int count);

constexpr uint32_t DATA_COLUMNS = 7;
constexpr uint32_t DATA_ROWS = 23;
constexpr int DATA_CELL_WIDTH = 12;
constexpr int DATA_CELL_HEIGHT = 16;

enum PanelKind : int { ZOOM_PANEL = 0, DATA_PANEL = 1 };
enum PanelSide : int { PANEL_RIGHT = 1, PANEL_LEFT = 2 };

// One panel position: the screen saved under it, the filled box (two
// outlines are drawn outside it) and the left x of its drawing area. The
// outlines that fall outside the saved rectangle lie on the image window's
// own frame, which has the same colour there.
struct PanelPlace {
    int save_x1, save_y1, save_x2, save_y2;
    int frame_x1, frame_y1, frame_x2, frame_y2;
    int draw_x;
};
PanelPlace panel_place(PanelKind kind, PanelSide side);
// Whether a screen pixel is hidden by the panel (its box or outlines).
bool panel_covers(const PanelPlace& place, int x, int y);

// rows x columns cells of f x f pixels from (x, y), each the palette index of
// its pixel (value >> 4); rows of the block are columns + 1 bytes apart. For
// cells wider than 4 pixels every cell is outlined from its top left corner
// to one pixel beyond its bottom right one, which draws a grid.
void draw_magnified(const uint8_t* block, int rows, int x, int y, int f, int columns);
// The data view's inside: the values as " %02X" text from text row y / 16 + 2,
// column x / 8 + 1, and to their right the cells (w x h, outlined) from
// (x + columns x 24 + 10, y + 10).
void draw_data_table(const uint8_t* block, int rows, int columns, int x, int y, int cell_width,
                     int cell_height);
// Sets one pixel of a saved screen block (the platform's planar format);
// a position outside the block changes nothing.
void set_block_pixel(uint8_t* block, int dx, int dy, int colour);
