// Turning an area by 180 degrees, mirroring it, copying it to another place
// (plain, AND, XOR, OR). Each moves whole rows through the row frame
// (store/row_frame.h) and polls Esc between every two rows.
#pragma once

#include <cstdint>

#include "core/operation.h"
#include "store/row_frame.h"
#include "store/row_store.h"

// Turns the area (columns x .. x + width - 1, store rows y .. y + depth - 1)
// by 180 degrees, two rows at a time through the buffers a and b. Exactly
// the area changes; for an odd depth the middle row stays in place, only
// reversed.
OperationResult rotate_area(uint8_t* a, uint8_t* b, uint32_t x, uint32_t width, uint32_t y,
                            uint32_t depth);
// Reverses each row of the area left to right, one row at a time through
// the buffer; for an odd width the middle column stays in place.
OperationResult mirror_area(uint8_t* row, uint32_t x, uint32_t width, uint32_t y,
                            uint32_t depth);
// Copies the area so that its top left corner lands on (dest_x, dest_y),
// combining each byte with the destination's under the mode. Rows go in the
// order that keeps an overlapping copy correct in place.
OperationResult copy_area(uint8_t* src, uint8_t* dst, uint32_t x, uint32_t width, uint32_t y,
                          uint32_t depth, uint32_t dest_x, uint32_t dest_y, int mode);

// Rotate and Mirror over an area, through the row buffers.
OperationResult rotate_area(const StoreRect& area, const NoSettings& settings);
OperationResult mirror_area(const StoreRect& area, const NoSettings& settings);

// Where a copy goes: the store column and row of its top left corner, and
// how its bytes combine with those there.
struct CopySettings {
    uint32_t dest_x = 0;
    uint32_t dest_y = 0;
    int mode = COMBINE_COPY;  // a CombineMode
};
OperationResult copy_area(const StoreRect& area, const CopySettings& settings);
// The rectangle a copy writes: its destination, cut as the copy cuts it.
StoreRect copy_will_write(const StoreRect& area, const CopySettings& settings);

// Row kernels, on a row buffer.
void reverse_span(uint8_t* row, uint32_t x, uint32_t width);
// a and b become b and a, each reversed over columns x .. x + width - 1.
void rotate_row_pair(uint8_t* a, uint8_t* b, uint32_t x, uint32_t width);

// Progress of done out of total rows in 32 bits, shown through the 16-bit
// percentage display (both scaled down alike when total passes 65535).
void show_row_progress(uint32_t done, uint32_t total);
