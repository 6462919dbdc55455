// Edit > Data: the point operations, where each pixel of the area is
// replaced by a function of itself alone.
#pragma once

#include <cstdint>

// 1 Negative, 2 BitAND, 3 BitOR, 4 Remap_Gray, 6 Insert, 13 Equalize; any
// other value leaves pixels unchanged.
enum PointOperation : uint16_t {
    POINT_NEGATIVE = 1,
    POINT_BIT_AND = 2,
    POINT_BIT_OR = 3,
    POINT_REMAP_GRAY = 4,
    POINT_INSERT = 6,
    POINT_EQUALIZE = 13,
};

extern uint16_t edit_operation;
extern uint8_t insert_value;
extern uint8_t and_mask;
extern uint8_t or_mask;

// Applies operation to row[first .. first + count - 1]; value is what
// Insert writes.
void map_point_row(uint8_t* row, uint32_t first, uint32_t count, uint16_t operation,
                   uint8_t value);

// Applies edit_operation to columns x .. x + width - 1 of store rows
// y .. y + depth - 1, each row written whole to its row + result_offset.
// Esc between rows stops it; the rows done stay done.
void apply_point_operation(uint8_t* buffer, uint16_t x, uint16_t width, uint16_t y,
                           uint16_t depth, uint8_t value);

// The area operations of codes 1 (edit_operation over work_area, Insert
// writing insert_value) and 13 (the histogram of work_area, then Equalize).
void point_area_operation();
void equalize_area_operation();

void data_menu();
void remap_gray_menu();
