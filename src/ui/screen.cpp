// Drawing vocabulary, saved screen blocks, the named screen areas and the two
// scroll-bar controls.
#include "ui/screen.h"

#include <cstdio>
#include <new>
#include <unordered_map>

#include "core/state.h"
#include "platform/platform.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "ui/messages.h"
#include "ui/shown.h"

ViewLayout view;

ScreenBlocks screen_blocks;

void fill_rect(int x1, int y1, int x2, int y2, int colour) {
    note_fill(x1, y1, x2, y2);
    platform::fill_rect(x1, y1, x2, y2, colour);
}

void draw_outlines(int x1, int y1, int x2, int y2, int colour, int n) {
    for (int i = 0; i < n; ++i) platform::rectangle(x1 - i, y1 - i, x2 + i, y2 + i, colour);
}

void frame_box(int x1, int y1, int x2, int y2, int n, int fill) {
    fill_rect(x1, y1, x2, y2, fill);
    draw_outlines(x1 - 1, y1 - 1, x2 + 1, y2 + 1, foreground_color, n);
}

namespace {

// The size of every block alloc_screen_block handed out, so that a save into
// a block can be refused before it writes past the end.
std::unordered_map<const uint8_t*, size_t>& block_sizes() {
    static std::unordered_map<const uint8_t*, size_t> sizes;
    return sizes;
}

// A rectangle that does not fit its block is a fault in the calling code:
// the run ends with a fatal error rather than overwrite the memory behind
// the block.
[[noreturn]] void refuse_block(int x1, int y1, int x2, int y2, size_t needed, size_t capacity) {
    if (!shell.fatal_error_seen) platform::set_text_mode();
    char line[192];  // room for the longest numbers either line can hold
    if (capacity == 0)
        std::snprintf(line, sizeof line, "Internal error: screen block for %d,%d-%d,%d unknown", x1,
                      y1, x2, y2);
    else
        std::snprintf(line, sizeof line,
                      "Internal error: screen block too small for %d,%d-%d,%d (%zu > %zu bytes)",
                      x1, y1, x2, y2, needed, capacity);
    platform::text_line(line);
    shell.fatal_error_seen = 1;
    throw FatalErrorStop{};
}

}  // namespace

ScreenBlock alloc_screen_block(int x1, int y1, int x2, int y2) {
    const size_t bytes = platform::block_bytes(x1, y1, x2, y2);
    ScreenBlock block = new (std::nothrow) uint8_t[bytes]();
    if (block == nullptr) {
        fatal_error(FATAL_NO_MEMORY);
        return nullptr;
    }
    block_sizes()[block] = bytes;
    // A block put before anything was saved into it paints an empty rectangle
    // of the right size rather than garbage.
    const int w = x2 - x1 + 1, h = y2 - y1 + 1;
    if (bytes >= 4) {
        block[0] = static_cast<uint8_t>(w & 0xFF);
        block[1] = static_cast<uint8_t>(w >> 8);
        block[2] = static_cast<uint8_t>(h & 0xFF);
        block[3] = static_cast<uint8_t>(h >> 8);
    }
    return block;
}

void free_screen_block(ScreenBlock block) {
    if (block == nullptr) return;
    block_sizes().erase(block);
    delete[] block;
}

size_t screen_block_capacity(const uint8_t* block) {
    if (block == nullptr) return 0;
    // The shared work buffer is allocated with this size at start-up.
    if (block == buffers.screen_save_block) return SCREEN_SAVE_SIZE;
    const auto found = block_sizes().find(block);
    return found == block_sizes().end() ? 0 : found->second;
}

// A block whose allocation failed is null: the run is ending through the
// fatal error, and drawing with it must not crash on the way there.
void save_screen_block(int x1, int y1, int x2, int y2, ScreenBlock block) {
    if (block == nullptr) return;
    const size_t needed = platform::block_bytes(x1, y1, x2, y2);
    const size_t capacity = screen_block_capacity(block);
    if (needed > capacity) refuse_block(x1, y1, x2, y2, needed, capacity);
    platform::save_block(x1, y1, x2, y2, block);
}

void put_screen_block(int x, int y, const uint8_t* block) {
    if (block != nullptr) platform::put_block(x, y, block);
}

void xor_screen_block(int x, int y, const uint8_t* block) {
    if (block != nullptr) platform::xor_block(x, y, block);
}

// Allocates (or, on a repeated call, replaces) one long-lived block.
static void allocate_block(ScreenBlock& slot, int x1, int y1, int x2, int y2) {
    ScreenBlock old = slot;
    slot = alloc_screen_block(x1, y1, x2, y2);
    free_screen_block(old);
}

void allocate_screen_blocks() {
    allocate_block(screen_blocks.row, view.view_left, view.view_top, view.view_left + 591, view.view_top);
    for (ScreenBlock* set : {screen_blocks.edges_a, screen_blocks.edges_b}) {
        allocate_block(set[0], 0, 0, view.pane_width - 1, 0);
        allocate_block(set[1], 0, 0, view.pane_width - 1, 0);
        allocate_block(set[2], 0, 0, 0, view.view_depth - 1);
        allocate_block(set[3], 0, 0, 0, view.view_depth - 1);
    }
    allocate_block(screen_blocks.menu_highlight, 0, 0, 639, 15);
    allocate_block(screen_blocks.list_highlight, 0, 0, 111, 15);
}

// ---- named areas -----------------------------------------------------------

void show_menu_line(const uint8_t* block) {
    note_menu_line_shown(block);
    put_screen_block(0, 0, block);
}

void clear_menu_line() { show_menu_line(menu_state.line_blocks[ML_BLANK]); }

void clear_message_area() {
    fill_rect(0, 16, shell.screen_max_x, view.view_top - 4, background_color);
}

void clear_image_window() {
    fill_rect(view.view_left - 1, view.view_top - 1, view.view_right + 1, view.view_bottom + 1,
              background_color);
}

void clear_plot_area() {
    fill_rect(view.view_left, view.view_bottom - 325, view.view_left + 347, view.view_bottom + 1,
              background_color);
}

void frame_plot_area() {
    draw_outlines(view.view_left - 2, view.view_bottom - 326, view.view_left + 348,
                  view.view_bottom + 2, foreground_color, 2);
}

void save_plot_area() {
    save_screen_block(view.view_left - 1, view.view_bottom - 327, view.view_left + 349,
                      view.view_bottom + 1, buffers.screen_save_block);
}

void restore_plot_area() {
    hide_cursor();
    put_screen_block(view.view_left - 1, view.view_bottom - 327, buffers.screen_save_block);
}

void save_panel_area() {
    save_screen_block(view.view_left - 1, view.view_top - 1, view.view_left + 120,
                      view.view_top + 110, buffers.screen_save_block);
}

void restore_panel_area() {
    hide_cursor();
    put_screen_block(view.view_left - 1, view.view_top - 1, buffers.screen_save_block);
}

void capture_row_block() {
    save_screen_block(view.view_left, view.view_top, view.view_left + view.pane_width - 1,
                      view.view_top, screen_blocks.row);
}

// ---- scroll bars -------------------------------------------------------------

namespace {

constexpr int THUMB_SPAN = 14;  // the thumb square's corners are 14 apart

// One bar: its track starts at (x, y) and the thumb travels length pixels
// along x (horizontal) or y (vertical).
struct Bar {
    int x, y, length;
    bool horizontal;

    void thumb_rect(int offset, int& x1, int& y1, int& x2, int& y2) const {
        x1 = horizontal ? x + offset : x;
        y1 = horizontal ? y : y + offset;
        x2 = x1 + THUMB_SPAN;
        y2 = y1 + THUMB_SPAN;
    }
    void draw_thumb(int offset) const {
        int x1, y1, x2, y2;
        thumb_rect(offset, x1, y1, x2, y2);
        fill_rect(x1, y1, x2, y2, thumb_color);
        draw_outlines(x1, y1, x2, y2, thumb_border_color, 1);
    }
    void erase_thumb(int offset) const {
        int x1, y1, x2, y2;
        thumb_rect(offset, x1, y1, x2, y2);
        fill_rect(x1, y1, x2, y2, track_color);
    }
    int origin() const { return horizontal ? x : y; }
    int pointer() const { return horizontal ? mouse.mouse_x : mouse.mouse_y; }
};

int run_scroll_bar(const Bar& bar, int value, int first, int last, bool track_mouse) {
    hide_cursor();
    int range = last - first;
    const bool empty = range <= 0;
    if (empty) range = 1;

    const int span_x = bar.horizontal ? bar.length + THUMB_SPAN : THUMB_SPAN;
    const int span_y = bar.horizontal ? THUMB_SPAN : bar.length + THUMB_SPAN;
    draw_outlines(bar.x - 1, bar.y - 1, bar.x + span_x + 1, bar.y + span_y + 1, foreground_color,
                  1);
    fill_rect(bar.x, bar.y, bar.x + span_x, bar.y + span_y, track_color);

    const double along = static_cast<uint16_t>(value - first);
    int offset = static_cast<int>(along / range * bar.length);
    bar.draw_thumb(offset);

    // Only a drag confines the pointer to the track: confining it for a mere
    // redraw would pull the pointer onto the bar each time the view scrolls.
    if (track_mouse) {
        if (bar.horizontal)
            set_mouse_limits(bar.x, bar.y, bar.x + bar.length, bar.y + THUMB_SPAN);
        else
            set_mouse_limits(bar.x, bar.y, bar.x + THUMB_SPAN, bar.y + bar.length);
    }
    read_mouse();

    int result = value;
    int thumb_at = bar.origin() + offset;
    while (track_mouse && mouse.mouse_buttons == 1) {
        const int at = bar.pointer();
        if (at != thumb_at) {
            hide_cursor();
            bar.erase_thumb(offset);
            // The pointer is confined to the track; clamp anyway so the value
            // can never leave first..last.
            offset = at - bar.origin();
            if (offset < 0) offset = 0;
            if (offset > bar.length) offset = bar.length;
            bar.draw_thumb(offset);
            show_cursor();
            if (!empty)
                result = first + static_cast<int>(static_cast<double>(offset) / bar.length * range);
        }
        thumb_at = at;
        read_mouse();
    }
    limit_mouse_to_screen();
    hide_cursor();
    return result;
}

}  // namespace

int horizontal_scroll_bar(int value, int first, int last, bool track_mouse) {
    const Bar bar{view.view_left - 2, view.view_bottom + 4, view.view_width_full - 11, true};
    return run_scroll_bar(bar, value, first, last, track_mouse);
}

int vertical_scroll_bar(int value, int first, int last, int x, int y, int length,
                        bool track_mouse) {
    const Bar bar{x, y, length, false};
    return run_scroll_bar(bar, value, first, last, track_mouse);
}
