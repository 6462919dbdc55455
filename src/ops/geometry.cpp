// Edit > Position: Rotate, Mirror and the four copies, all moving whole rows
// between the store and the row buffers, in place or into the result half.
#include "ops/geometry.h"

#include <algorithm>
#include <cstring>

#include "core/state.h"
#include "display/render.h"
#include "display/selection.h"
#include "ops/area.h"
#include "store/layout.h"
#include "store/row_store.h"
#include "ui/dialogs.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "ui/messages.h"
#include "ui/screen.h"

OperationRows operation_rows() {
    OperationRows rows;
    rows.stride = store_layout.row_stride;
    rows.result_offset = store_layout.result_offset;
    rows.source_end = store_layout.preview_mode ? store_layout.result_offset
                                                : store_layout.store_rows;
    return rows;
}

void read_source_rows(const OperationRows& rows, uint8_t* buffer, uint32_t row, uint32_t count) {
    const uint32_t inside = row < rows.source_end ? std::min(count, rows.source_end - row) : 0;
    if (inside) store_read_row(buffer, inside * rows.stride, row, 0);
    if (inside < count)
        std::memset(buffer + size_t(inside) * rows.stride, 0, size_t(count - inside) * rows.stride);
}

void read_result_row(const OperationRows& rows, uint8_t* buffer, uint32_t row) {
    if (row < rows.source_end)
        store_read_row(buffer, rows.stride, row + rows.result_offset, 0);
    else
        std::memset(buffer, 0, rows.stride);
}

void write_result_row(const OperationRows& rows, const uint8_t* buffer, uint32_t row) {
    if (row < rows.source_end)
        store_write_row(buffer, rows.stride, row + rows.result_offset, 0);
}

uint16_t columns_inside(const OperationRows& rows, uint16_t x, uint16_t width) {
    if (x >= rows.stride) return 0;
    return uint16_t(std::min<uint32_t>(width, uint32_t(rows.stride) - x));
}

uint32_t rows_inside(const OperationRows& rows, uint32_t y, uint32_t depth) {
    if (y >= rows.source_end) return 0;
    return std::min(depth, rows.source_end - y);
}

void show_row_progress(uint32_t done, uint32_t total) {
    int shift = 0;
    while ((total >> shift) > 0xFFFFu) ++shift;
    // Scaled, a figure repeats for 2^shift rows; show it on the first only.
    if (done & ((1u << shift) - 1)) return;
    const uint16_t t = uint16_t(total >> shift);
    show_progress(uint16_t(done >> shift), t, uint16_t(t >> PROGRESS_SHIFT));
}

bool esc_pressed() { return (poll_key() & 0xFF) == 27; }

EscCheck esc_check(const OperationRows& rows) {
    constexpr uint32_t BAND_BYTES = 65536;
    EscCheck check;
    check.interval = rows.stride ? std::max<uint32_t>(1, BAND_BYTES / rows.stride) : 1;
    return check;
}

void reverse_span(uint8_t* row, uint16_t x, uint16_t width) {
    uint8_t* lo = row + x;
    uint8_t* hi = lo + width;
    // Eight bytes from each end at a time, each group byte-swapped.
    while (hi - lo >= 16) {
        uint64_t a, b;
        std::memcpy(&a, lo, 8);
        std::memcpy(&b, hi - 8, 8);
        a = __builtin_bswap64(a);
        b = __builtin_bswap64(b);
        std::memcpy(lo, &b, 8);
        std::memcpy(hi - 8, &a, 8);
        lo += 8;
        hi -= 8;
    }
    std::reverse(lo, hi);
}

void rotate_row_pair(uint8_t* a, uint8_t* b, uint16_t x, uint16_t width) {
    reverse_span(a, x, width);
    reverse_span(b, x, width);
    std::swap_ranges(a + x, a + x + width, b + x);
}

void rotate_area(uint8_t* a, uint8_t* b, uint16_t x, uint16_t width, uint32_t y, uint32_t depth) {
    const OperationRows rows = operation_rows();
    const uint16_t w = columns_inside(rows, x, width);
    const uint32_t d = rows_inside(rows, y, depth);
    const uint32_t pairs = d / 2;
    EscCheck esc = esc_check(rows);
    flush_keys();
    for (uint32_t i = 0; i < pairs; ++i) {
        if (esc.pressed()) return;
        show_row_progress(i, pairs);
        const uint32_t top = y + i, bottom = y + d - 1 - i;
        read_source_rows(rows, a, top, 1);
        read_source_rows(rows, b, bottom, 1);
        rotate_row_pair(a, b, x, w);
        write_result_row(rows, a, top);
        write_result_row(rows, b, bottom);
    }
    // The middle row of an odd depth turns onto itself.
    if (d % 2) {
        if (esc.pressed()) return;
        const uint32_t middle = y + pairs;
        read_source_rows(rows, a, middle, 1);
        reverse_span(a, x, w);
        write_result_row(rows, a, middle);
    }
}

void mirror_area(uint8_t* row, uint16_t x, uint16_t width, uint32_t y, uint32_t depth) {
    const OperationRows rows = operation_rows();
    const uint16_t w = columns_inside(rows, x, width);
    const uint32_t d = rows_inside(rows, y, depth);
    EscCheck esc = esc_check(rows);
    flush_keys();
    for (uint32_t i = 0; i < d; ++i) {
        if (esc.pressed()) return;
        show_row_progress(i, d);
        read_source_rows(rows, row, y + i, 1);
        reverse_span(row, x, w);
        write_result_row(rows, row, y + i);
    }
}

void rotate_work_area() {
    const WorkArea& a = work_area;
    rotate_area(buffers.row_buffer_b, buffers.row_buffer_a, a.area_x, a.area_width, a.area_y,
                a.area_depth);
}

void mirror_work_area() {
    const WorkArea& a = work_area;
    mirror_area(buffers.row_buffer_a, a.area_x, a.area_width, a.area_y, a.area_depth);
}

void copy_area(uint8_t* src, uint8_t* dst, uint16_t x, uint16_t width, uint32_t y,
               uint32_t depth, uint16_t dest_x, uint32_t dest_y, int mode) {
    const OperationRows rows = operation_rows();
    const uint16_t w = std::min(columns_inside(rows, x, width), columns_inside(rows, dest_x, width));
    const uint32_t d = std::min(rows_inside(rows, y, depth), rows_inside(rows, dest_y, depth));
    flush_keys();
    // Upwards in ascending order, otherwise descending: in place, a source
    // row is always read before a destination row lying on it is written.
    const bool ascending = dest_y < y;
    EscCheck esc = esc_check(rows);
    for (uint32_t k = 0; k < d; ++k) {
        if (esc.pressed()) return;
        const uint32_t i = ascending ? k : d - 1 - k;
        read_source_rows(rows, src, y + i, 1);
        read_source_rows(rows, dst, dest_y + i, 1);
        combine_bytes(src, dst, x, dest_x, w, mode);
        write_result_row(rows, dst, dest_y + i);
    }
}

void copy_command(int mode) {
    select_area_by_mouse();
    if (area_cancelled != 0) return;
    if (drag_moved_area() == -1) return;
    auto erase_moved = [] {
        restore_edges(0, drag_anchor_x, drag_anchor_y, drag_corner_x, drag_corner_y);
    };
    if (!confirm()) {
        erase_moved();
        return;
    }
    clear_message_area();
    erase_moved();
    const uint16_t dest_x = uint16_t(drag_anchor_x - view.view_left + store_layout.scroll_x);
    const uint32_t dest_y = uint32_t(drag_anchor_y - view.view_top) + store_layout.scroll_y;
    show_status(STATUS_WORKING);
    prepare_result_half();
    const WorkArea& a = work_area;
    copy_area(buffers.row_buffer_a, buffers.row_buffer_b, a.area_x, a.area_width, a.area_y,
              a.area_depth, dest_x, dest_y, mode);
    if (store_layout.preview_mode) {
        show_result_pane();
    } else {
        const uint16_t pane = uint16_t(view.pane_width);
        draw_rows(uint16_t(dest_y - store_layout.scroll_y), a.area_depth, 1, pane, pane,
                  store_layout.scroll_x, store_layout.scroll_y, uint16_t(view.result_pane_left));
    }
}

void position_menu() {
    for (;;) {
        clear_menu_line();
        show_menu_line(menu_line_block[ML_POSITION]);
        show_status(STATUS_BLANK);
        clear_message_area();
        switch (select_menu(menu_descriptor(ML_POSITION))) {
            case 1: run_area_operation(OP_ROTATE); break;
            case 2: run_area_operation(OP_MIRROR); break;
            // The item order is not the mode order: XORCopy is mode 3, ANDCopy 2.
            case 3: copy_command(COMBINE_COPY); break;
            case 4: copy_command(COMBINE_XOR); break;
            case 5: copy_command(COMBINE_AND); break;
            case 6: copy_command(COMBINE_OR); break;
            case MENU_BACK: return;
            default: break;
        }
    }
}
