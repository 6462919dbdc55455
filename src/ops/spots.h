// SpotRemove and SpotFill: cleaning black-and-white images by testing each
// pixel's 3 x 3 neighbourhood against a pattern.
#pragma once

#include <cstdint>

#include "core/operation.h"

// Nine values row by row (the row above, the pixel's row, the row below);
// entry 4 is the centre.
struct SpotPattern {
    int16_t values[9];
};

extern const SpotPattern remove_pattern_1;
extern const SpotPattern remove_pattern_2;
extern const SpotPattern fill_pattern_1;
extern const SpotPattern fill_pattern_2;

constexpr int SPOT_REMOVE = 1;
constexpr int SPOT_FILL = 2;

// Runs over the area; the result counts the pixels changed.
OperationResult spot_filter(uint8_t* band, uint8_t* row, int kind, const SpotPattern& pattern,
                            uint32_t x, uint32_t width, uint32_t y, uint32_t depth);

// Each spot filter over an area, through the work buffers. The settings
// start with the first pattern of each pair.
struct SpotRemoveSettings {
    SpotPattern pattern = remove_pattern_1;
};
struct SpotFillSettings {
    SpotPattern pattern = fill_pattern_1;
};
OperationResult spot_remove_area(const StoreRect& area, const SpotRemoveSettings& settings);
OperationResult spot_fill_area(const StoreRect& area, const SpotFillSettings& settings);

// Per-pixel reference models of spot_row (which also tests the centre), kept
// for the tests that check every form of it against them.
// neighbourhood: the nine pixels row by row. The centre is not looked at.
bool spot_remove_matches(const uint8_t* neighbourhood, const SpotPattern& pattern);
bool spot_fill_matches(const uint8_t* neighbourhood, const SpotPattern& pattern);

// One result row: rows[0..2] are the rows above, at and below the pixel,
// readable one column past both ends of the area. Returns the pixels changed.
uint32_t spot_row(const uint8_t* const* rows, uint8_t* out, uint32_t x, uint32_t width, int kind,
                  const SpotPattern& pattern);
