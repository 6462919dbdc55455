// Rotate, Mirror and the four copies, all moving whole rows between the
// store and the row buffers, in place or into the result half.
#include "ops/geometry.h"

#include <algorithm>
#include <cstring>

#include "core/state.h"
#include "ops/parallel_rows.h"
#include "store/layout.h"
#include "store/row_store.h"
#include "ui/input.h"
#include "ui/messages.h"

void show_row_progress(uint32_t done, uint32_t total) {
    int shift = 0;
    while ((total >> shift) > 0xFFFFu) ++shift;
    // Scaled, a figure repeats for 2^shift rows; show it on the first only.
    if (done & ((1u << shift) - 1)) return;
    const uint32_t t = uint16_t(total >> shift);  // at most 0xFFFF after the shift
    show_progress(uint32_t(done >> shift), t, uint32_t(t >> PROGRESS_SHIFT));
}

void reverse_span(uint8_t* row, uint32_t x, uint32_t width) {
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

void rotate_row_pair(uint8_t* a, uint8_t* b, uint32_t x, uint32_t width) {
    reverse_span(a, x, width);
    reverse_span(b, x, width);
    std::swap_ranges(a + x, a + x + width, b + x);
}

namespace {

// Rows y .. y + rows - 1 of columns x .. x + width - 1, where the operation
// writes them.
StoreRect rows_written(const OperationRows& rows, uint32_t x, uint32_t width, uint32_t y,
                       uint32_t count) {
    if (width == 0 || count == 0) return {};
    return {x, width, y + rows.result_offset, count};
}

}  // namespace

OperationResult rotate_area(uint8_t* a, uint8_t* b, uint32_t x, uint32_t width, uint32_t y,
                            uint32_t depth) {
    OperationResult result;
    const OperationRows rows = operation_rows();
    const uint32_t w = columns_inside(rows, x, width);
    const uint32_t d = rows_inside(rows, y, depth);
    const uint32_t pairs = d / 2;
    flush_keys();
    // Rows go in pairs from both ends: what is written spans the area.
    result.written = rows_written(rows, x, w, y, d);
    if (rotate_rows_parallel(rows, x, w, y, d, result)) return result;
    for (uint32_t i = 0; i < pairs; ++i) {
        if (esc_pressed()) {
            result.stopped = true;
            return result;
        }
        show_row_progress(i, pairs);
        const uint32_t top = y + i, bottom = y + d - 1 - i;
        read_source_rows(rows, a, top, 1);
        read_source_rows(rows, b, bottom, 1);
        rotate_row_pair(a, b, x, w);
        write_result_row(rows, a, top);
        write_result_row(rows, b, bottom);
        result.rows_done += 2;
    }
    // The middle row of an odd depth turns onto itself.
    if (d % 2) {
        if (esc_pressed()) {
            result.stopped = true;
            return result;
        }
        const uint32_t middle = y + pairs;
        read_source_rows(rows, a, middle, 1);
        reverse_span(a, x, w);
        write_result_row(rows, a, middle);
        ++result.rows_done;
    }
    return result;
}

OperationResult mirror_area(uint8_t* row, uint32_t x, uint32_t width, uint32_t y,
                            uint32_t depth) {
    OperationResult result;
    const OperationRows rows = operation_rows();
    const uint32_t w = columns_inside(rows, x, width);
    const uint32_t d = rows_inside(rows, y, depth);
    flush_keys();
    const bool parallel = mirror_rows_parallel(rows, x, w, y, d, result);
    for (uint32_t i = 0; i < d && !parallel; ++i) {
        if (esc_pressed()) {
            result.stopped = true;
            break;
        }
        show_row_progress(i, d);
        read_source_rows(rows, row, y + i, 1);
        reverse_span(row, x, w);
        write_result_row(rows, row, y + i);
        ++result.rows_done;
    }
    result.written = rows_written(rows, x, w, y, result.rows_done);
    return result;
}

OperationResult rotate_area(const StoreRect& a, const NoSettings&) {
    return rotate_area(buffers.row_buffer_b, buffers.row_buffer_a, a.x, a.width, a.y, a.depth);
}

OperationResult mirror_area(const StoreRect& a, const NoSettings&) {
    return mirror_area(buffers.row_buffer_a, a.x, a.width, a.y, a.depth);
}

namespace {

struct CopyShape {
    uint32_t width;
    uint32_t depth;
};

// Both the area and its destination are cut to the source.
CopyShape copy_shape(const OperationRows& rows, uint32_t x, uint32_t width, uint32_t y,
                     uint32_t depth, uint32_t dest_x, uint32_t dest_y) {
    return {std::min(columns_inside(rows, x, width), columns_inside(rows, dest_x, width)),
            std::min(rows_inside(rows, y, depth), rows_inside(rows, dest_y, depth))};
}

}  // namespace

OperationResult copy_area(uint8_t* src, uint8_t* dst, uint32_t x, uint32_t width, uint32_t y,
                          uint32_t depth, uint32_t dest_x, uint32_t dest_y, int mode) {
    OperationResult result;
    const OperationRows rows = operation_rows();
    const CopyShape shape = copy_shape(rows, x, width, y, depth, dest_x, dest_y);
    const uint32_t w = shape.width;
    const uint32_t d = shape.depth;
    flush_keys();
    // Upwards in ascending order, otherwise descending: in place, a source
    // row is always read before a destination row lying on it is written.
    const bool ascending = dest_y < y;
    const bool parallel = copy_rows_parallel(rows, x, w, y, d, dest_x, dest_y, mode, ascending,
                                             result);
    for (uint32_t k = 0; k < d && !parallel; ++k) {
        if (esc_pressed()) {
            result.stopped = true;
            break;
        }
        const uint32_t i = ascending ? k : d - 1 - k;
        read_source_rows(rows, src, y + i, 1);
        read_source_rows(rows, dst, dest_y + i, 1);
        combine_bytes(src, dst, x, dest_x, w, mode);
        write_result_row(rows, dst, dest_y + i);
        ++result.rows_done;
    }
    const uint32_t done = result.rows_done;
    result.written = rows_written(rows, dest_x, w, ascending ? dest_y : dest_y + d - done, done);
    return result;
}

OperationResult copy_area(const StoreRect& a, const CopySettings& settings) {
    return copy_area(buffers.row_buffer_a, buffers.row_buffer_b, a.x, a.width, a.y, a.depth,
                     settings.dest_x, settings.dest_y, settings.mode);
}

StoreRect copy_will_write(const StoreRect& a, const CopySettings& settings) {
    const OperationRows rows = operation_rows();
    const CopyShape shape =
        copy_shape(rows, a.x, a.width, a.y, a.depth, settings.dest_x, settings.dest_y);
    return rows_written(rows, settings.dest_x, shape.width, settings.dest_y, shape.depth);
}
