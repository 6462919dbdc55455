// Edit > Filter: the neighbourhood filters (Sharpen, Blur, User_Filter,
// Average, Black_White, Edge) and their menus; SpotRemove and SpotFill are in
// ops/spots.h.
#pragma once

#include <cstdint>

// Settings chosen with the sliders and the Edge menu; they last for the run.
extern uint8_t sharpen_strength;
extern uint8_t blur_strength;
extern uint8_t user_filter_strength;
extern int16_t gradient_variant;  // 1 Gradient, 2 Gradient+Cell, 3 Gradient+BW_Threshold
extern uint8_t gradient_threshold;

// Nine coefficients row by row: the row above, the pixel's row, the row below.
extern const int16_t sharpen_kernel[9];
extern const int16_t blur_kernel[9];

// The largest sum of a 5 x 5 window, which scales that sum to 0..255.
constexpr uint16_t WINDOW_SUM_MAX = 6375;

constexpr int WINDOW_MODE_BLACK_WHITE = 1;
constexpr int WINDOW_MODE_AVERAGE = 2;

void filter_menu();
void black_white_menu();
// 1 when a variant was chosen (it is in gradient_variant), 0 on Esc.
int gradient_menu();

// The filters, over the area x, width, y, depth of the store; each returns
// the number of rows done (fewer after Esc).
uint16_t window_filter(uint8_t* band, uint8_t* row, int mode, uint16_t x, uint16_t width,
                       uint16_t y, uint16_t depth);
uint16_t weighted_filter(uint8_t* band, uint8_t* row, const int16_t* kernel, uint16_t x,
                         uint16_t width, uint16_t y, uint16_t depth, uint8_t strength);
uint16_t gradient_filter(uint8_t* band, uint8_t* row, int variant, uint16_t x, uint16_t width,
                         uint16_t y, uint16_t depth);
// Store rows 0 and 1, the two rows above the image, become 255 (black); the
// buffer's first two rows are used to write them.
void fill_top_margin(uint8_t* buffer);

// Per-pixel reference models of the row kernels below, kept for the tests
// that check every form of the kernels against them; the filters never call
// them.
// The sum of the n x n pixels whose top row starts at p - n / 2, rows
// `stride` bytes apart.
uint16_t window_sum(const uint8_t* p, int n, uint16_t stride);
// The sum of kernel[n i + k] times the pixel i - n/2 rows and k - n/2 columns
// from the centre, in 32 bits (coefficients -99..99 times 255 overflow 16).
int32_t weighted_sum(const uint8_t* centre, const int16_t* kernel, int n, uint16_t stride);
// 255 (black) when the curved 5 x 5 mean is below the curved centre, else 0.
uint8_t black_white_decision(uint16_t sum, uint8_t centre);

// The area operations of the frame (ops/area.cpp), over work_area with the
// current settings.
void black_white_area();
void average_area();
void sharpen_area();
void blur_area();
void user_filter_area();
void gradient_area();

// One result row of each filter. rows[i] are the window's source rows from
// the top, readable two columns past both ends of the area; out receives
// columns x .. x + width - 1.
void average_row(const uint8_t* const* rows, uint8_t* out, uint16_t x, uint16_t width);
void black_white_row(const uint8_t* const* rows, uint8_t* out, uint16_t x, uint16_t width,
                     const uint8_t* avg, const uint8_t* thr);
void weighted_row(const uint8_t* const* rows, uint8_t* out, uint16_t x, uint16_t width,
                  const int16_t* kernel, uint8_t strength);
void gradient_row(const uint8_t* const* rows, uint8_t* out, uint16_t x, uint16_t width,
                  int variant, uint8_t threshold);
