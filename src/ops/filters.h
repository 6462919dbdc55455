// The neighbourhood filters: Sharpen, Blur, User_Filter, Average,
// Black_White and Edge (the gradients). SpotRemove and SpotFill are in
// ops/spots.h.
#pragma once

#include <cstdint>

#include "core/operation.h"
#include "curves/curves.h"

// Sharpen and Blur: the strength 0..20 of the slider.
struct StrengthSettings {
    uint8_t strength = 10;
};

struct UserFilterSettings {
    int16_t kernel[9] = {};  // row by row, as in the filter file
    uint8_t strength = 10;
};

// The two curves Black_White compares through (256 entries each).
struct BlackWhiteSettings {
    const uint8_t* avg = avg_curve;
    const uint8_t* thr = thr_curve;
};

enum GradientVariant : int {
    GRADIENT_NONE = 0,  // no variant chosen: pixels stay
    GRADIENT_PLAIN = 1,
    GRADIENT_CELL = 2,
    GRADIENT_BW_THRESHOLD = 3,
};

struct GradientSettings {
    int variant = GRADIENT_PLAIN;  // a GradientVariant
    uint8_t threshold = 32;        // Gradient+BW_Threshold's
};

// Nine coefficients row by row: the row above, the pixel's row, the row below.
extern const int16_t sharpen_kernel[9];
extern const int16_t blur_kernel[9];

// The largest sum of a 5 x 5 window, which scales that sum to 0..255.
constexpr uint16_t WINDOW_SUM_MAX = 6375;

constexpr int WINDOW_MODE_BLACK_WHITE = 1;
constexpr int WINDOW_MODE_AVERAGE = 2;

// The filters, over the area x, width, y, depth of the store, through the
// band and row buffers given.
OperationResult window_filter(uint8_t* band, uint8_t* row, int mode, const BlackWhiteSettings& bw,
                              uint32_t x, uint32_t width, uint32_t y, uint32_t depth);
OperationResult weighted_filter(uint8_t* band, uint8_t* row, const int16_t* kernel, uint32_t x,
                                uint32_t width, uint32_t y, uint32_t depth, uint8_t strength);
OperationResult gradient_filter(uint8_t* band, uint8_t* row, const GradientSettings& settings,
                                uint32_t x, uint32_t width, uint32_t y, uint32_t depth);
// Store rows 0 and 1, the two rows above the image, become 255 (black); the
// buffer's first two rows are used to write them.
void fill_top_margin(uint8_t* buffer);

// Per-pixel reference models of the row kernels below, kept for the tests
// that check every form of the kernels against them; the filters never call
// them.
// The sum of the n x n pixels whose top row starts at p - n / 2, rows
// `stride` bytes apart.
uint16_t window_sum(const uint8_t* p, int n, uint32_t stride);
// The sum of kernel[n i + k] times the pixel i - n/2 rows and k - n/2 columns
// from the centre, in 32 bits (coefficients -99..99 times 255 overflow 16).
int32_t weighted_sum(const uint8_t* centre, const int16_t* kernel, int n, uint32_t stride);
// 255 (black) when the curved 5 x 5 mean is below the curved centre, else 0.
uint8_t black_white_decision(uint16_t sum, uint8_t centre);

// Each filter over an area, through the work buffers.
OperationResult black_white_area(const StoreRect& area, const BlackWhiteSettings& settings);
OperationResult average_area(const StoreRect& area, const NoSettings& settings);
OperationResult sharpen_area(const StoreRect& area, const StrengthSettings& settings);
OperationResult blur_area(const StoreRect& area, const StrengthSettings& settings);
OperationResult user_filter_area(const StoreRect& area, const UserFilterSettings& settings);
OperationResult gradient_area(const StoreRect& area, const GradientSettings& settings);

// One result row of each filter. rows[i] are the window's source rows from
// the top, readable two columns past both ends of the area; out receives
// columns x .. x + width - 1.
void average_row(const uint8_t* const* rows, uint8_t* out, uint32_t x, uint32_t width);
void black_white_row(const uint8_t* const* rows, uint8_t* out, uint32_t x, uint32_t width,
                     const uint8_t* avg, const uint8_t* thr);

// Black_White's two curves prepared once for a run of rows. Where the mean's
// curve never falls, avg[i] < t holds for exactly the i below the number of
// entries under t, so the pixel's test takes one look-up instead of two:
// the mean's index below bound[centre]. A bound of 256 is kept as 255; it
// matters only to index 255, which needs 25 white pixels, centre included,
// and there the answer is top.
struct BlackWhiteTables {
    const uint8_t* avg = nullptr;
    const uint8_t* thr = nullptr;
    bool rising = false;  // avg never falls: bound and top hold
    bool top = false;     // avg[255] < thr[255]
    uint8_t bound[256] = {};
};
void prepare_black_white(const uint8_t* avg, const uint8_t* thr, BlackWhiteTables& tables);
void black_white_row(const uint8_t* const* rows, uint8_t* out, uint32_t x, uint32_t width,
                     const BlackWhiteTables& tables);
void weighted_row(const uint8_t* const* rows, uint8_t* out, uint32_t x, uint32_t width,
                  const int16_t* kernel, uint8_t strength);
void gradient_row(const uint8_t* const* rows, uint8_t* out, uint32_t x, uint32_t width,
                  int variant, uint8_t threshold);
