// Edit > Size: scale a selected area to a dragged size (Resize_Area) and
// shrink the whole image to 6/16 .. 15/16 of its width and depth
// (Reduce_All).
#pragma once

#include <cstdint>

void size_menu();

// New width and depth of Reduce_All, in sixteenths of the old (6..16).
extern uint16_t reduce_width_factor;
extern uint16_t reduce_depth_factor;

// The weights of the reduction in use: input pixel k uses weight
// current_reduce_pattern[k mod current_reduce_period]; 0 makes no output,
// w > 0 one output pixel w/256 of the way from input k to input k + 1.
extern const uint8_t* current_reduce_pattern;
extern uint16_t current_reduce_period;
// The pattern for a factor of 6..16; any other factor keeps the current one.
void select_reduce_pattern(int factor);

// Size after reducing size pixels to factor sixteenths: at least 1 for any
// non-empty size.
uint32_t reduced_size(uint32_t size, int factor);

// Writes a copy of the area scaled to new_width x new_depth over the image
// at the area's top left corner, by nearest-neighbour sampling: output
// column c comes from column x + c * width / new_width (rounded down), rows
// alike. Outside the copy the image keeps its pixels.
void resize_area(uint8_t* src, uint8_t* dst, uint16_t x, uint16_t width, uint32_t y,
                 uint32_t depth, uint16_t new_width, uint32_t new_depth);

// The depth pass of Reduce_All over the current pattern: interpolates the
// output rows into the area's first rows and clears the rows given up.
// Returns the store row just after the last output row; stopped is set when
// Esc ended the pass early (the rows given up are then not cleared).
uint32_t reduce_rows(uint8_t* band, uint8_t* row, uint16_t x, uint16_t width, uint32_t y,
                     uint32_t depth, bool& stopped);
// The width pass over rows y .. end_row - 1: each row's output pixels go to
// columns x .. x + new_width - 1, the rest of the area's columns become 0.
// Returns false when Esc stopped it.
bool reduce_columns(uint8_t* src, uint8_t* dst, const uint8_t* pattern, uint16_t period,
                    uint16_t x, uint16_t width, uint16_t new_width, uint32_t y, uint32_t end_row);

// Reduce_All once its factors are chosen: both passes over the entire image
// (in place, or into the result half in preview mode), then, in place, the
// image's new size and the scroll limits. Rows below the new image are 0 in
// the half written; an Esc in the depth pass leaves the image at the rows
// made so far and runs no width pass.
void reduce_entire_image();

// Row kernels, on row buffers.
// out[c] = lower[c] * w / 256 + upper[c] * (256 - w) / 256 over columns
// x .. x + width - 1, each quotient rounded down.
void interpolate_rows(const uint8_t* upper, const uint8_t* lower, uint8_t* out, uint16_t x,
                      uint16_t width, uint8_t weight);
// Reduces columns x .. x + width - 1 of src into dst from column x on and
// returns the number of output pixels made. The pixel right of the last
// column is read from src when it lies below stride, else taken as 0.
uint16_t reduce_row_columns(const uint8_t* src, uint8_t* dst, const uint8_t* pattern,
                            uint16_t period, uint16_t x, uint16_t width, uint16_t stride);
