// Stored rows to the 16-colour screen: each pixel's top four bits are its
// palette index, packed into the planar row block and put on the screen one
// row at a time. Also the lazy redraw of the image window.
#include "display/render.h"

#include <bit>
#include <cstring>

#include "core/state.h"
#include "display/palette.h"
#include "display/scroll.h"
#include "display/selection.h"
#include "store/layout.h"
#include "store/row_store.h"
#include "ui/input.h"
#include "ui/messages.h"
#include "ui/screen.h"
#include "view/view_layout.h"

namespace {

// Turns stored rows into four-plane screen rows and decides which parts of the window need
// drawing. redraw_view acts on two flags in shell: layout_dirty repaints the bars, palette strip
// and frames and then raises image_dirty if an image is present, and image_dirty draws the rows.
// Pixels go through draw_rows, which reads one row into buffers.row_buffer_a, has pack_row_planes
// pack it into screen_blocks.row, and puts that block on the screen before the next row overwrites
// both.
constexpr uint64_t LOW_BITS = 0x0101010101010101ULL;
// Multiplying the eight isolated bits (one per byte) by this constant
// gathers them in the top byte, byte 0 landing in bit 7: the planar order.
constexpr uint64_t GATHER = 0x8040201008040201ULL;

// Eight source pixels, pixel 0 in the lowest byte.
inline uint64_t load8(const uint8_t* p) {
    uint64_t x;
    std::memcpy(&x, p, 8);
    if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
    return x;
}

// Writes one byte to each of four planes lying plane_bytes apart, lowest index bit first. After
// the shift the upper half of a byte holds bits of its neighbour, which the masks drop. If pixel 0
// is 0x90 and the rest are 0, its index is 9, binary 1001, so planes 0 and 3 get 0x80 and planes 1
// and 2 get 0.
inline void put_group(uint64_t x, uint8_t* target, size_t g, size_t plane_bytes) {
    x >>= 4;  // only the top four bits of each pixel matter
    target[g] = uint8_t(((x & LOW_BITS) * GATHER) >> 56);
    target[plane_bytes + g] = uint8_t((((x >> 1) & LOW_BITS) * GATHER) >> 56);
    target[2 * plane_bytes + g] = uint8_t((((x >> 2) & LOW_BITS) * GATHER) >> 56);
    target[3 * plane_bytes + g] = uint8_t((((x >> 3) & LOW_BITS) * GATHER) >> 56);
}

}  // namespace

void pack_row_planes(const uint8_t* source, uint8_t* target, uint32_t out_width, uint32_t step,
                     uint32_t in_width) {
    if (out_width == 0) return;
    // Rounds up to whole bytes: an out_width of 20 takes 3 bytes a plane, 12 for the row. Clearing
    // them all leaves index 0 in columns the source does not reach.
    const size_t plane_bytes = ((size_t(out_width) - 1) >> 3) + 1;
    std::memset(target, 0, 4 * plane_bytes);
    if (step == 0) step = 1;
    // Rounding down keeps the reads inside the source: 100 pixels at step 3 give 33, the last from
    // offset 96.
    size_t n = step == 1 ? in_width : in_width / step;
    if (n > out_width) n = out_width;  // never write past the row's planes

    const size_t whole = n / 8;
    const size_t rest = n % 8;
    if (step == 1) {
        for (size_t g = 0; g < whole; ++g) put_group(load8(source + 8 * g), target, g, plane_bytes);
        // load8 takes eight bytes, so the last few pixels go through a zeroed group instead of
        // being read past the end of the source.
        if (rest) {
            uint8_t tail[8] = {};
            std::memcpy(tail, source + 8 * whole, rest);
            put_group(load8(tail), target, whole, plane_bytes);
        }
        return;
    }
    const uint8_t* s = source;
    for (size_t g = 0; g < whole; ++g, s += 8 * size_t(step)) {
        uint8_t px[8];
        for (int k = 0; k < 8; ++k) px[k] = s[k * size_t(step)];
        put_group(load8(px), target, g, plane_bytes);
    }
    if (rest) {
        uint8_t px[8] = {};
        for (size_t k = 0; k < rest; ++k) px[k] = s[k * step];
        put_group(load8(px), target, whole, plane_bytes);
    }
}

void draw_rows(uint32_t start, uint32_t count, uint32_t step, uint32_t out_width,
               uint32_t in_width, uint32_t first_column, uint32_t first_row, uint32_t x) {
    if (!buffers.row_buffer_a || !screen_blocks.row) return;
    show_status(STATUS_WORKING);
    if (step == 0) step = 1;
    // Outside preview mode start shifts the screen line as well as the store row. In preview mode
    // it only picks the store row, so the pane fills from its top.
    uint32_t y = store_layout.preview_mode ? 0 : start;
    const uint32_t limit = store_layout.preview_mode ? store_layout.store_rows
                                                     : store_layout.usable_rows;
    // The packer reads from the row buffer at first_column on; keep it inside.
    const uint32_t room = widest_row();
    // A first column beyond the buffer leaves nothing to read, and the packer then produces a row
    // of index 0.
    if (first_column >= room) first_column = 0, in_width = 0;
    if (first_column + in_width > room) in_width = room - first_column;
    const uint32_t read_length = store_layout.row_stride > room ? room : store_layout.row_stride;

    const uint32_t end = uint32_t(start) + count;
    for (uint32_t r = start; r < end; r += step) {
        if (y >= uint32_t(view.view_depth)) break;
        if (uint32_t(first_row) + r >= limit) break;
        store_read_row(buffers.row_buffer_a, read_length, uint32_t(first_row) + r, 0);
        if (shell.fatal_error_seen) return;
        pack_row_planes(buffers.row_buffer_a + first_column, screen_blocks.row + 4, out_width, step,
                        in_width);
        put_screen_block(x, view.view_top + int(y), screen_blocks.row);
        ++y;
    }
    show_status(STATUS_BLANK);
}

// Needs preview mode on, since only then does draw_rows start at the top line when given
// result_offset.
void show_result_pane() {
    clear_message_area();
    draw_rows(store_layout.result_offset, uint32_t(view.view_depth), 1, uint32_t(view.pane_width),
              uint32_t(view.pane_width), image_view.scroll_x, image_view.scroll_y,
              uint32_t(view.result_pane_left));
}

namespace {

void redraw_layout() {
    const ViewLayout& v = view;
    draw_image_hbar();
    draw_image_vbar();
    draw_palette_strip();
    frame_box(v.view_left - 18, v.view_bottom + 4, v.view_left - 4, v.view_bottom + 18, 1,
              track_color);
    frame_box(v.view_right + 4, v.view_bottom + 4, v.view_right + 18, v.view_bottom + 18, 1,
              track_color);
    if (store_layout.preview_mode) {
        frame_box(v.view_left - 1, v.view_top - 1, v.view_left + v.pane_width, v.view_bottom + 1, 2,
                  background_color);
        frame_box(v.view_left + v.second_pane_offset - 1, v.view_top - 1, v.view_right + 1,
                  v.view_bottom + 1, 2, background_color);
    } else {
        frame_box(v.view_left - 1, v.view_top - 1, v.view_right + 1, v.view_bottom + 1, 2,
                  background_color);
    }
    set_mouse_position(v.view_left, v.view_top);
    hide_cursor();
    shell.layout_dirty = 0;
    // redraw_view tests image_dirty after this call, so the rows are drawn in the same pass,
    // inside the new frames.
    if (store_layout.image_present) shell.image_dirty = 1;
}

}  // namespace

void redraw_view() {
    if (shell.layout_dirty || shell.image_dirty) hide_cursor();
    if (shell.layout_dirty) redraw_layout();
    if (shell.image_dirty) {
        draw_rows(0, uint32_t(view.view_depth), 1, uint32_t(view.pane_width),
                  uint32_t(view.pane_width), image_view.scroll_x, image_view.scroll_y,
                  uint32_t(view.view_left));
        if (store_layout.preview_mode) show_result_pane();
        shell.image_dirty = 0;
    }
    flush_keys();
}

// Outside preview mode the rows start at area_window_row on the screen too, so the area keeps its
// height in the window. An area deeper than the window is cut off by draw_rows.
void redraw_work_area() {
    clear_message_area();
    if (store_layout.preview_mode) {
        show_result_pane();
        return;
    }
    draw_rows(work_area.area_window_row, work_area.area_depth, 1, uint32_t(view.pane_width),
              uint32_t(view.pane_width), image_view.scroll_x, image_view.scroll_y,
              uint32_t(view.result_pane_left));
}
