// The row source and sink every operation streams its rows through: source
// rows are read only below the end of the source (the whole store, or the
// source half in preview mode; source_rows_limit), and a result row is
// written to its row + result_offset, so that reads stay in the source half
// and writes in the result half.
#pragma once

#include <cstdint>

struct OperationRows {
    uint32_t source_end = 0;
    uint32_t result_offset = 0;
    uint32_t stride = 0;
};
OperationRows operation_rows();
// Reads count whole rows from row on; rows at or past source_end read as 0.
void read_source_rows(const OperationRows& rows, uint8_t* buffer, uint32_t row, uint32_t count);
// Reads the result row of a source row (what the operation writes over).
void read_result_row(const OperationRows& rows, uint8_t* buffer, uint32_t row);
// Writes the results of source rows row .. row + count - 1 (whole rows, one
// after the other in the buffer); rows outside the source half are dropped
// rather than written into the other half or past the store.
void write_result_rows(const OperationRows& rows, const uint8_t* buffer, uint32_t row,
                       uint32_t count);
inline void write_result_row(const OperationRows& rows, const uint8_t* buffer, uint32_t row) {
    write_result_rows(rows, buffer, row, 1);
}
// Columns of an area that lie inside the stored row: the width cut so that
// x + width <= stride (0 when x itself is past it).
uint32_t columns_inside(const OperationRows& rows, uint32_t x, uint32_t width);
// Rows of an area that lie inside the source half.
uint32_t rows_inside(const OperationRows& rows, uint32_t y, uint32_t depth);
