// The size changes: scale an area to a new size (Resize_Area) and shrink the
// whole image to 6/16 .. 15/16 of its width and depth (Reduce_All).
#pragma once

#include <cstdint>

#include "core/operation.h"

// The weights of a reduction: input pixel k uses weight
// weights[k mod period]; 0 makes no output, w > 0 one output pixel w/256 of
// the way from input k to input k + 1.
struct ReducePattern {
    const uint8_t* weights = nullptr;
    uint16_t period = 0;
};
// The pattern for a factor of 6..16 (16: every pixel kept as it is); any
// other factor has none (weights nullptr).
ReducePattern reduce_pattern(int factor);

// Size after reducing size pixels to factor sixteenths: at least 1 for any
// non-empty size.
uint32_t reduced_size(uint32_t size, int factor);

// Writes a copy of the area scaled to new_width x new_depth over the image
// at the area's top left corner, by nearest-neighbour sampling: output
// column c comes from column x + c * width / new_width (rounded down), rows
// alike. Outside the copy the image keeps its pixels.
OperationResult resize_area(uint8_t* src, uint8_t* dst, uint32_t x, uint32_t width, uint32_t y,
                            uint32_t depth, uint32_t new_width, uint32_t new_depth);

// The new size of Resize_Area, in pixels.
struct ResizeSettings {
    uint32_t new_width = 1;
    uint32_t new_depth = 1;
};
OperationResult resize_area(const StoreRect& area, const ResizeSettings& settings);
// The rectangle the scaled copy covers: the area's corner and the new size,
// cut to the source.
StoreRect resize_will_write(const StoreRect& area, const ResizeSettings& settings);

// The depth pass of Reduce_All over a pattern: interpolates the output rows
// into the area's first rows and clears the rows given up. Returns the store
// row just after the last output row; stopped is set when Esc was pressed
// during the pass, which still runs to its end (an image half shrunk in
// place is no image). With a width pass to follow, this pass shows the first
// half of the progress.
uint32_t reduce_rows(uint8_t* band, uint8_t* row, const ReducePattern& pattern, bool width_pass,
                     uint32_t x, uint32_t width, uint32_t y, uint32_t depth, bool& stopped);
// The width pass over rows y .. end_row - 1: each row's output pixels go to
// columns x .. x + new_width - 1, the rest of the area's columns become 0.
// After a depth pass it shows the second half of the progress. Returns false
// when Esc stopped it.
bool reduce_columns(uint8_t* src, uint8_t* dst, const uint8_t* pattern, uint16_t period,
                    bool after_depth_pass, uint32_t x, uint32_t width, uint32_t new_width,
                    uint32_t y, uint32_t end_row);

// New width and depth of Reduce_All, in sixteenths of the old (6..16).
struct ReduceSettings {
    uint16_t width_factor = 8;
    uint16_t depth_factor = 8;
};
// Reduce_All: both passes over the entire image (in place, or into the
// result half in preview mode), then, in place, the image's new size and the
// scroll limits. Rows below the new image are 0 in the half written; an Esc
// in the depth pass leaves the image at the rows made so far and runs no
// width pass.
OperationResult reduce_all(const ReduceSettings& settings);
// What Reduce_All writes: every stored column of the image's rows and of all
// rows below them in the half written.
StoreRect reduce_all_will_write();

// Row kernels, on row buffers.
// out[c] = lower[c] * w / 256 + upper[c] * (256 - w) / 256 over columns
// x .. x + width - 1, each quotient rounded down.
void interpolate_rows(const uint8_t* upper, const uint8_t* lower, uint8_t* out, uint32_t x,
                      uint32_t width, uint8_t weight);
// Reduces columns x .. x + width - 1 of src into dst from column x on and
// returns the number of output pixels made. The pixel right of the last
// column is read from src when it lies below stride, else taken as 0.
uint32_t reduce_row_columns(const uint8_t* src, uint8_t* dst, const uint8_t* pattern,
                            uint16_t period, uint32_t x, uint32_t width, uint32_t stride);
