// The screen's layout, drawing helpers, saved screen blocks, named areas and
// the two scroll bars.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int background_color = 0;
constexpr int foreground_color = 15;
constexpr int title_color = 7;
constexpr int HIGHLIGHT_COLOR = 13;
constexpr int track_color = 5;
constexpr int thumb_color = 7;
constexpr int thumb_border_color = 15;

struct ViewLayout {
    int view_left = 24;
    int view_top = 68;
    int view_width_full = 592;
    int view_depth = 384;
    int view_right = 615;
    int view_bottom = 451;
    int pane_width = 592;
    int second_pane_offset = 298;
    int result_pane_left = 24;
    int plot_origin_x = 100;
    int plot_origin_y = 421;
    // The right and bottom edges a selection may reach.
    int select_right = 615;
    int select_bottom = 451;
};
extern ViewLayout view;

// A screen block in the platform's planar format (see platform.h).
using ScreenBlock = uint8_t*;

void fill_rect(int x1, int y1, int x2, int y2, int colour);
void draw_outlines(int x1, int y1, int x2, int y2, int colour, int n);
void frame_box(int x1, int y1, int x2, int y2, int n, int fill);

// Fatal error 4 when memory runs out (returns nullptr then). The block's
// size is recorded: saves into it are checked against it.
ScreenBlock alloc_screen_block(int x1, int y1, int x2, int y2);
// Releases a block from alloc_screen_block (nullptr is ignored).
void free_screen_block(ScreenBlock block);
// The bytes a block can hold: its recorded size, SCREEN_SAVE_SIZE for the
// shared work buffer, 0 for a block of neither kind.
size_t screen_block_capacity(const uint8_t* block);
// Saves the rectangle into the block. A rectangle larger than the block can
// hold (or a block of unknown size) is a fault in the caller: it ends the
// run with a fatal internal error naming the rectangle, never an overflow.
void save_screen_block(int x1, int y1, int x2, int y2, ScreenBlock block);
void put_screen_block(int x, int y, const uint8_t* block);
void xor_screen_block(int x, int y, const uint8_t* block);

// Named blocks allocated at start-up (allocate_screen_blocks, in the order
// of the fields).
struct ScreenBlocks {
    ScreenBlock row = nullptr;  // the window's first row (capture_row_block)
    ScreenBlock edges_a[4] = {};
    ScreenBlock edges_b[4] = {};
    ScreenBlock menu_highlight = nullptr;
    ScreenBlock list_highlight = nullptr;
};
extern ScreenBlocks screen_blocks;
void allocate_screen_blocks();

void show_menu_line(const uint8_t* block);
void clear_menu_line();
void clear_message_area();
void clear_image_window();
void clear_plot_area();
void frame_plot_area();
void save_plot_area();
void restore_plot_area();
void save_panel_area();
void restore_panel_area();
void capture_row_block();

int horizontal_scroll_bar(int value, int first, int last, bool track_mouse);
int vertical_scroll_bar(int value, int first, int last, int x, int y, int length, bool track_mouse);
