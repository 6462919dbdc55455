// The point operations, where each pixel of the area is replaced by a
// function of itself alone: Negative, Remap_Gray, Insert, BitAND, BitOR and
// Equalize.
#pragma once

#include <cstdint>

#include "core/operation.h"

enum PointOperation : uint16_t {
    POINT_NONE = 0,
    POINT_NEGATIVE = 1,
    POINT_BIT_AND = 2,
    POINT_BIT_OR = 3,
    POINT_REMAP_GRAY = 4,
    POINT_INSERT = 6,
    POINT_EQUALIZE = 13,
};

struct PointSettings {
    uint16_t operation = POINT_NONE;  // a PointOperation; any other leaves pixels alone
    uint8_t value = 128;              // what Insert writes, BitAND's or BitOR's mask
    // The 256-entry table Remap_Gray and Equalize map through (nullptr:
    // pixels stay).
    const uint8_t* table = nullptr;
};

// Applies the settings to row[first .. first + count - 1].
void map_point_row(uint8_t* row, uint32_t first, uint32_t count, const PointSettings& settings);

// Applies the settings to columns x .. x + width - 1 of store rows
// y .. y + depth - 1 through buffer, each row written whole to its row +
// result_offset. Esc between rows stops it; the rows done stay done.
OperationResult apply_point_operation(uint8_t* buffer, uint32_t x, uint32_t width, uint32_t y,
                                      uint32_t depth, const PointSettings& settings);

// The point operation over an area, through row_buffer_a.
OperationResult point_area(const StoreRect& area, const PointSettings& settings);
// The histogram of the area, then the area mapped through its equalization
// table (analysis/histogram_tables.h).
OperationResult equalize_area(const StoreRect& area, const NoSettings& settings);
