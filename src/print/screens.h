// The black/white conversions of one band row: Burkes error diffusion and
// the three ordered halftone screens. Pure functions over byte rows; the band
// loop (bands.h) feeds them.
#pragma once

#include <cstdint>

// The screens by number, as the menus name them.
enum HalftoneScreenNumber : int {
    HALFTONE_SCREEN_1 = 1,
    HALFTONE_SCREEN_2 = 2,
    HALFTONE_SCREEN_3 = 3,
};

// The screen cells, looked up by (store row mod N, column mod N).
constexpr int HALFTONE_SCREENS = 3;
struct HalftoneScreen {
    int size;       // N: 6 or 4
    int shift;      // pixel scaling: value >> shift
    uint8_t cell[6][6];
};
extern const HalftoneScreen halftone_screens[HALFTONE_SCREENS];

// The curve folded into Burkes: for every stored value the decision (0 or
// 255) and its error's shares of 8, 4 and 2 over 32, truncated toward zero.
struct BurkesLut {
    struct Step {
        int16_t q4, q8, q16;
        uint8_t out;
    };
    Step step[256];
};
void build_burkes_lut(const uint8_t* curve, BurkesLut& lut);

// Converts columns 0 .. width - 1 of row (0 white, 255 black into out) by
// error diffusion: a value read through the curve above 128 is black. The
// row's own later pixels and the row below receive the error, added to the
// stored values and clamped to 0..255 as each share is added. Columns of out
// from width on are not touched.
void burkes_convert_row(uint8_t* row, uint8_t* below, uint8_t* out, uint32_t width,
                        const BurkesLut& lut);
// The same for two rows in a row: first (into first_out, its error into
// second), then second (into second_out, its error into below); the bytes
// are those of the two conversions one after the other.
void burkes_convert_rows(uint8_t* first, uint8_t* second, uint8_t* below, uint8_t* first_out,
                         uint8_t* second_out, uint32_t width, const BurkesLut& lut);

// A screen with the curve and the scaling folded in: for each cell position
// the black (255) or white (0) answer for every stored value.
struct HalftoneLut {
    int size = 6;
    uint8_t black[6][6][256];
};
void build_halftone_lut(int screen, const uint8_t* curve, HalftoneLut& lut);

// Converts columns 0 .. width - 1; store_row picks the cell row, so the
// pattern follows the store row, not the image row.
void halftone_convert_row(const uint8_t* row, uint8_t* out, uint32_t width, uint32_t store_row,
                          const HalftoneLut& lut);
