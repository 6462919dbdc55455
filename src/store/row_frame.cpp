// The bounded row reader and writer shared by every operation.
#include "store/row_frame.h"

#include <algorithm>
#include <cstring>

#include "store/layout.h"
#include "store/row_store.h"

// Takes a snapshot: a later lay_out_halves does not reach it, while store offsets follow the live
// row_stride, so take it again after the layout changes.
OperationRows operation_rows() {
    OperationRows rows;
    rows.stride = store_layout.row_stride;
    rows.result_offset = store_layout.result_offset;
    rows.source_end = source_rows_limit();
    return rows;
}

void read_source_rows(const OperationRows& rows, uint8_t* buffer, uint32_t row, uint32_t count) {
    // Testing row first keeps the unsigned subtraction from wrapping. With source_end 100, row 98
    // and count 5, two rows are read and three zeroed.
    const uint32_t inside = row < rows.source_end ? std::min(count, rows.source_end - row) : 0;
    if (inside) store_read_row(buffer, inside * rows.stride, row, 0);
    if (inside < count)
        std::memset(buffer + size_t(inside) * rows.stride, 0, size_t(count - inside) * rows.stride);
}

void read_result_row(const OperationRows& rows, uint8_t* buffer, uint32_t row) {
    // The bound is checked on the source row, before result_offset is added.
    if (row < rows.source_end)
        store_read_row(buffer, rows.stride, row + rows.result_offset, 0);
    else
        std::memset(buffer, 0, rows.stride);
}

void write_result_rows(const OperationRows& rows, const uint8_t* buffer, uint32_t row,
                       uint32_t count) {
    // In preview mode both offset and source_end are half the store, so row + offset stays below
    // store_rows.
    const uint32_t inside = row < rows.source_end ? std::min(count, rows.source_end - row) : 0;
    if (inside) store_write_row(buffer, inside * rows.stride, row + rows.result_offset, 0);
}

uint32_t columns_inside(const OperationRows& rows, uint32_t x, uint32_t width) {
    if (x >= rows.stride) return 0;
    // Comparing with stride - x avoids overflow in x + width: stride 592, x 590, width 5 gives 2.
    return uint32_t(std::min<uint32_t>(width, uint32_t(rows.stride) - x));
}

uint32_t rows_inside(const OperationRows& rows, uint32_t y, uint32_t depth) {
    if (y >= rows.source_end) return 0;
    return std::min(depth, rows.source_end - y);
}
