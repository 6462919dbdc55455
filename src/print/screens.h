// The black/white conversions of one band row: Burkes error diffusion and
// the three ordered halftone screens. Pure functions over byte rows; the band
// loop (bands.h) feeds them.
#pragma once

#include <cstdint>

// The screen cells, looked up by (store row mod N, column mod N).
constexpr int HALFTONE_SCREENS = 3;
struct HalftoneScreen {
    int size;       // N: 6 or 4
    int shift;      // pixel scaling: value >> shift
    uint8_t cell[6][6];
};
extern const HalftoneScreen halftone_screens[HALFTONE_SCREENS];

// Converts columns 0 .. width - 1 of row (0 white, 255 black into out) by
// error diffusion. The row's own later pixels and the row below receive the
// error: both are working values read through curve, and every share is
// clamped to 0..255 as it is added. Columns of out from width on are not
// touched.
void burkes_convert_row(uint8_t* row, uint8_t* below, uint8_t* out, uint16_t width,
                        const uint8_t* curve);

// A screen with the curve and the scaling folded in: for each cell position
// the black (255) or white (0) answer for every stored value.
struct HalftoneLut {
    int size = 6;
    uint8_t black[6][6][256];
};
void build_halftone_lut(int screen, const uint8_t* curve, HalftoneLut& lut);

// Converts columns 0 .. width - 1; store_row picks the cell row, so the
// pattern follows the store row, not the image row.
void halftone_convert_row(const uint8_t* row, uint8_t* out, uint16_t width, uint32_t store_row,
                          const HalftoneLut& lut);
