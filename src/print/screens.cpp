// Burkes error diffusion and the ordered halftone screens, one row at a time.
#include "print/screens.h"

#include <algorithm>

const HalftoneScreen halftone_screens[HALFTONE_SCREENS] = {
    {6, 3,
     {{14, 8, 16, 31, 21, 29},
      {6, 0, 2, 18, 31, 22},
      {12, 4, 10, 26, 25, 31},
      {30, 20, 28, 15, 9, 17},
      {19, 31, 23, 7, 1, 3},
      {27, 24, 31, 13, 5, 11}}},
    {6, 3,
     {{29, 18, 12, 19, 30, 31},
      {17, 7, 4, 8, 20, 28},
      {11, 3, 0, 1, 9, 27},
      {16, 6, 2, 5, 13, 26},
      {25, 15, 10, 14, 21, 31},
      {31, 24, 23, 22, 31, 31}}},
    {4, 4, {{0, 6, 9, 15}, {11, 13, 2, 4}, {7, 1, 14, 8}, {12, 10, 5, 3}}},
};

namespace {

inline int clamp_byte(int v) { return std::min(std::max(v, 0), 255); }

}  // namespace

void build_burkes_lut(const uint8_t* curve, BurkesLut& lut) {
    for (int c = 0; c < 256; ++c) {
        const int v = curve[c];
        const int err = v > 128 ? v - 255 : v;
        const int m = err < 0 ? -err : err;
        const int sign = err < 0 ? -1 : 1;
        lut.step[c] = {int16_t(sign * (m >> 2)), int16_t(sign * (m >> 3)),
                       int16_t(sign * (m >> 4)), uint8_t(v > 128 ? 255 : 0)};
    }
}

// The error of a pixel is split 8, 4 to the right and 2, 4, 8, 4, 2 below
// (over 32), each share truncated toward zero; shares that would leave the
// image's columns are dropped. The two pixels to the right and the five below
// are kept in locals while x moves, so every pixel is loaded and stored once;
// the table turns a stored value straight into its decision and shares, which
// keeps the chain from one pixel to the next short.
namespace {

// One row's walk: the working values of row[x], row[x + 1], row[x + 2]
// and of below[x - 2 .. x + 2] (the first two only once they exist).
struct BurkesWalk {
    uint8_t* row;
    uint8_t* below;
    uint8_t* out;
    int w;
    int current, right1, right2;
    int b_m2, b_m1, b_0, b_p1, b_p2;
};

[[gnu::always_inline]] inline BurkesWalk burkes_begin(uint8_t* row, uint8_t* below, uint8_t* out,
                                                      int w) {
    return {row, below, out, w, row[0], w > 1 ? row[1] : 0, w > 2 ? row[2] : 0,
            0,   0,     below[0], w > 1 ? below[1] : 0, w > 2 ? below[2] : 0};
}

[[gnu::always_inline]] inline void burkes_step(BurkesWalk& k, int x, const BurkesLut& lut) {
    k.row[x] = uint8_t(k.current);
    const BurkesLut::Step step = lut.step[k.current];
    k.out[x] = step.out;
    k.right1 = clamp_byte(k.right1 + step.q4);
    k.right2 = clamp_byte(k.right2 + step.q8);
    if (x >= 2) k.b_m2 = clamp_byte(k.b_m2 + step.q16);
    if (x >= 1) k.b_m1 = clamp_byte(k.b_m1 + step.q8);
    k.b_0 = clamp_byte(k.b_0 + step.q4);
    k.b_p1 = clamp_byte(k.b_p1 + step.q8);
    k.b_p2 = clamp_byte(k.b_p2 + step.q16);
    // Columns past the image received nothing above (their shares are
    // dropped): only image columns are written back.
    if (x >= 2) k.below[x - 2] = uint8_t(k.b_m2);
    k.b_m2 = k.b_m1;
    k.b_m1 = k.b_0;
    k.b_0 = k.b_p1;
    k.b_p1 = k.b_p2;
    k.b_p2 = x + 3 < k.w ? k.below[x + 3] : 0;
    k.current = k.right1;
    k.right1 = k.right2;
    k.right2 = x + 3 < k.w ? k.row[x + 3] : 0;
}

// The last two columns of the row below still sit in locals.
[[gnu::always_inline]] inline void burkes_end(BurkesWalk& k) {
    if (k.w >= 2) k.below[k.w - 2] = uint8_t(k.b_m2);
    k.below[k.w - 1] = uint8_t(k.b_m1);
}

// How far the second row of a pair walks behind the first: its column x
// reads row[x + 3], which is final once the first row has passed column
// x + 5.
constexpr int PAIR_LAG = 8;

}  // namespace

void burkes_convert_row(uint8_t* row, uint8_t* below, uint8_t* out, uint32_t width,
                        const BurkesLut& lut) {
    const int w = width;
    if (w <= 0) return;
    BurkesWalk k = burkes_begin(row, below, out, w);
    for (int x = 0; x < w; ++x) burkes_step(k, x, lut);
    burkes_end(k);
}

// The two rows' chains from pixel to pixel are independent once the second
// walks behind the first, so the processor overlaps them.
void burkes_convert_rows(uint8_t* first, uint8_t* second, uint8_t* below, uint8_t* first_out,
                         uint8_t* second_out, uint32_t width, const BurkesLut& lut) {
    const int w = width;
    if (w <= 0) return;
    if (w <= PAIR_LAG) {
        burkes_convert_row(first, second, first_out, width, lut);
        burkes_convert_row(second, below, second_out, width, lut);
        return;
    }
    BurkesWalk a = burkes_begin(first, second, first_out, w);
    for (int x = 0; x < PAIR_LAG; ++x) burkes_step(a, x, lut);
    BurkesWalk b = burkes_begin(second, below, second_out, w);
    for (int x = PAIR_LAG; x < w; ++x) {
        burkes_step(a, x, lut);
        burkes_step(b, x - PAIR_LAG, lut);
    }
    burkes_end(a);
    for (int x = w - PAIR_LAG; x < w; ++x) burkes_step(b, x, lut);
    burkes_end(b);
}

void build_halftone_lut(int screen, const uint8_t* curve, HalftoneLut& lut) {
    const HalftoneScreen& h = halftone_screens[std::clamp(screen, 1, HALFTONE_SCREENS) - 1];
    lut.size = h.size;
    for (int p = 0; p < h.size; ++p)
        for (int c = 0; c < h.size; ++c)
            for (int v = 0; v < 256; ++v)
                lut.black[p][c][v] = (curve[v] >> h.shift) > h.cell[p][c] ? 255 : 0;
}

void halftone_convert_row(const uint8_t* row, uint8_t* out, uint32_t width, uint32_t store_row,
                          const HalftoneLut& lut) {
    const int n = lut.size;
    const auto& black = lut.black[store_row % uint32_t(n)];
    const int w = width;
    int x = 0;
    if (n == 6) {
        for (; x + 6 <= w; x += 6)
            for (int c = 0; c < 6; ++c) out[x + c] = black[c][row[x + c]];
    } else {
        for (; x + 4 <= w; x += 4)
            for (int c = 0; c < 4; ++c) out[x + c] = black[c][row[x + c]];
    }
    for (int c = 0; x < w; ++x, ++c) out[x] = black[c][row[x]];
}
