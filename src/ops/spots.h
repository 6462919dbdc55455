// Edit > Filter > SpotRemove and SpotFill: cleaning black-and-white images by
// testing each pixel's 3 x 3 neighbourhood against a pattern.
#pragma once

#include <cstdint>

// Nine values row by row (the row above, the pixel's row, the row below);
// entry 4 is the centre.
struct SpotPattern {
    int16_t values[9];
};

extern const SpotPattern remove_pattern_1;
extern const SpotPattern remove_pattern_2;
extern const SpotPattern fill_pattern_1;
extern const SpotPattern fill_pattern_2;

extern const SpotPattern* remove_pattern;
extern uint8_t remove_pattern_index;
extern const SpotPattern* fill_pattern;
extern uint8_t fill_pattern_index;
extern uint32_t spots_removed;
extern uint32_t spots_filled;

constexpr int SPOT_REMOVE = 1;
constexpr int SPOT_FILL = 2;

// Start-up: the first pattern of each pair is current.
void set_initial_spot_patterns();

// "Ok  NextFilter" over the kind's current pattern: true on Ok, false on Esc.
bool spot_pattern_menu(int kind);
// The Filter menu's SpotRemove and SpotFill items: the pattern menu, the
// operation on the chosen area and the count of changed pixels.
void spot_remove_command();
void spot_fill_command();

// Runs over the area and adds the pixels it changes to the kind's counter;
// returns the number of rows done (fewer after Esc).
uint16_t spot_filter(uint8_t* band, uint8_t* row, int kind, uint16_t x, uint16_t width,
                     uint16_t y, uint16_t depth);

// The area operations of the frame (ops/area.cpp), over work_area with the
// current pattern of each kind.
void spot_remove_area();
void spot_fill_area();

// Per-pixel reference models of spot_row (which also tests the centre), kept
// for the tests that check every form of it against them.
// neighbourhood: the nine pixels row by row. The centre is not looked at.
bool spot_remove_matches(const uint8_t* neighbourhood, const SpotPattern& pattern);
bool spot_fill_matches(const uint8_t* neighbourhood, const SpotPattern& pattern);

// One result row: rows[0..2] are the rows above, at and below the pixel,
// readable one column past both ends of the area. Returns the pixels changed.
uint32_t spot_row(const uint8_t* const* rows, uint8_t* out, uint16_t x, uint16_t width, int kind,
                  const SpotPattern& pattern);
