// The neighbourhood filters. Every filter runs its rows through the band
// frame (ops/band_frame.h); this file holds the row kernels, which work on
// whole rows with plain loops the compiler can turn into vector code.
#include "ops/filters.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#include "core/state.h"
#include "curves/curves.h"
#include "ops/band_frame.h"
#include "ops/row_forms.h"
#include "ops/table_lookup.h"
#include "store/layout.h"
#include "store/row_store.h"

const int16_t sharpen_kernel[9] = {-1, -1, -1, -1, 8, -1, -1, -1, -1};
const int16_t blur_kernel[9] = {1, 1, 1, 1, -8, 1, 1, 1, 1};

namespace {

constexpr int MAX_STRENGTH = 20;
constexpr int DIVISOR_BASE = 29;  // strength 0..20 divides by 29..9

// Rows wider than this are taken a piece at a time.
constexpr int BW_PIECE = MAX_WIDTH;
// Room for one piece's column sums with two columns either side.
constexpr int COLUMN_SUMS = BW_PIECE + 2 * BAND_GUARD;

// index = sum x 255 / WINDOW_SUM_MAX, the 5 x 5 mean; a sum can never exceed
// the maximum, but the index is kept inside the curve all the same.
inline uint8_t decide(const uint8_t* avg, const uint8_t* thr, uint32_t sum, uint8_t centre) {
    uint32_t index = sum * 255u / WINDOW_SUM_MAX;
    if (index > 255) index = 255;
    return avg[index] < thr[centre] ? 255 : 0;
}

struct WeightedContext {
    const int16_t* kernel;
    uint8_t strength;
};

uint32_t average_kernel(const uint8_t* const* rows, uint8_t* out, uint32_t x, uint32_t width,
                        const void*) {
    average_row(rows, out, x, width);
    return 0;
}

uint32_t black_white_kernel(const uint8_t* const* rows, uint8_t* out, uint32_t x,
                            uint32_t width, const void* context) {
    black_white_row(rows, out, x, width, *static_cast<const BlackWhiteTables*>(context));
    return 0;
}

uint32_t weighted_kernel(const uint8_t* const* rows, uint8_t* out, uint32_t x, uint32_t width,
                         const void* context) {
    const auto* c = static_cast<const WeightedContext*>(context);
    weighted_row(rows, out, x, width, c->kernel, c->strength);
    return 0;
}

uint32_t gradient_kernel(const uint8_t* const* rows, uint8_t* out, uint32_t x, uint32_t width,
                         const void* context) {
    const auto* c = static_cast<const GradientSettings*>(context);
    gradient_row(rows, out, x, width, c->variant, c->threshold);
    return 0;
}

OperationResult run_filter(uint8_t* band, uint8_t* row, uint8_t reach, uint8_t below, uint32_t x,
                    uint32_t width, uint32_t y, uint32_t depth, BandRowKernel kernel,
                    const void* context, bool row_by_row = false) {
    BandJob job;
    job.band = band;
    job.row = row;
    job.above = reach;
    job.below = below;
    job.x = x;
    job.width = width;
    job.y = y;
    job.depth = depth;
    job.kernel = kernel;
    job.context = context;
    // Every filter's kernel depends on its rows and context alone; a
    // row_by_row one writes every column of the area.
    job.parallel = true;
    job.fills_area = row_by_row;
    return run_band_frame(job);
}

}  // namespace

uint16_t window_sum(const uint8_t* p, int n, uint32_t stride) {
    uint16_t sum = 0;
    const ptrdiff_t s = stride;  // signed: the window reaches left of p
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k) sum = uint16_t(sum + p[i * s + k - n / 2]);
    return sum;
}

int32_t weighted_sum(const uint8_t* centre, const int16_t* kernel, int n, uint32_t stride) {
    int32_t sum = 0;
    const ptrdiff_t s = stride;  // signed: the window reaches above centre
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k)
            sum += int32_t(kernel[n * i + k]) * centre[(i - n / 2) * s + (k - n / 2)];
    return sum;
}

uint8_t black_white_decision(uint16_t sum, uint8_t centre) {
    return decide(avg_curve, thr_curve, sum, centre);
}

namespace {

ROW_KERNEL_BODY
void average_body(const uint8_t* const* rows, uint8_t* out, uint32_t x, uint32_t width) {
    const uint8_t* a = rows[0];
    const uint8_t* b = rows[1];
    const uint8_t* c = rows[2];
    const int end = x + width;
    for (int i = x; i < end; ++i) {
        const uint16_t s = uint16_t(a[i - 1] + a[i] + a[i + 1] + b[i - 1] + b[i] + b[i + 1] +
                                    c[i - 1] + c[i] + c[i + 1]);
        out[i] = uint8_t(s / 9);
    }
}

}  // namespace

void average_row(const uint8_t* const* rows, uint8_t* out, uint32_t x, uint32_t width) {
    run_row_form<average_body>(rows, out, x, width);
}

namespace {

ROW_KERNEL_BODY
void black_white_body(const uint8_t* const* rows, uint8_t* out, uint32_t x, uint32_t width,
                      const BlackWhiteTables* t) {
    // Column sums of the five rows, then the sum of five neighbouring
    // columns: the same 25 pixels as summing each window afresh. Every
    // column is decided on its own, so a wide row goes piece by piece.
    uint16_t column[COLUMN_SUMS];
    uint8_t index[BW_PIECE];
    for (uint32_t done = 0; done < width; done += BW_PIECE) {
        const int px = int(x + done);
        const int pw = int(width - done < uint32_t(BW_PIECE) ? width - done : BW_PIECE);
        const int first = px - 2, count = pw + 4;
        for (int i = 0; i < count; ++i) {
            const int c = first + i;
            column[i] = uint16_t(rows[0][c] + rows[1][c] + rows[2][c] + rows[3][c] + rows[4][c]);
        }
        for (int i = 0; i < pw; ++i) {
            const uint16_t s =
                uint16_t(column[i] + column[i + 1] + column[i + 2] + column[i + 3] + column[i + 4]);
            // sum x 255 / 6375 is sum / 25 exactly.
            index[i] = uint8_t(s / 25);
        }
        if (t->rising)
            compare_bounds(index, rows[2] + px, out + px, pw, t->bound, t->top);
        else
            compare_lookups(index, rows[2] + px, out + px, pw, t->avg, t->thr);
    }
}

}  // namespace

void prepare_black_white(const uint8_t* avg, const uint8_t* thr, BlackWhiteTables& t) {
    t.avg = avg;
    t.thr = thr;
    t.rising = std::is_sorted(avg, avg + 256);
    t.top = avg[255] < thr[255];
    // below[v]: the entries of avg under v, a prefix of it when it rises.
    uint16_t below[257] = {};
    for (int i = 0; i < 256; ++i) ++below[avg[i] + 1];
    for (int v = 1; v <= 256; ++v) below[v] = uint16_t(below[v] + below[v - 1]);
    for (int c = 0; c < 256; ++c) t.bound[c] = uint8_t(std::min<int>(below[thr[c]], 255));
}

void black_white_row(const uint8_t* const* rows, uint8_t* out, uint32_t x, uint32_t width,
                     const BlackWhiteTables& tables) {
    run_row_form<black_white_body>(rows, out, x, width, &tables);
}

void black_white_row(const uint8_t* const* rows, uint8_t* out, uint32_t x, uint32_t width,
                     const uint8_t* avg, const uint8_t* thr) {
    BlackWhiteTables tables;
    prepare_black_white(avg, thr, tables);
    black_white_row(rows, out, x, width, tables);
}

namespace {

// Quotients by a divisor of 9..29 without a division: for n < 2^15,
// n / d = (n x m) >> shift with shift = 15 + ceil(log2 d) and
// m = ceil(2^shift / d), which is below 2^16, since n (m d - 2^shift) <
// 2^15 d <= 2^shift.
struct Reciprocal {
    uint16_t multiplier;
    uint8_t shift;  // past the high 16 bits
};

Reciprocal reciprocal(int d) {
    int ceil_log2 = 0;
    while ((1 << ceil_log2) < d) ++ceil_log2;
    const uint32_t shift = 15u + uint32_t(ceil_log2);
    return {uint16_t(((1u << shift) + uint32_t(d) - 1) / uint32_t(d)), uint8_t(ceil_log2 - 1)};
}

int kernel_weight(const int16_t* kernel) {
    int w = 0;
    for (int i = 0; i < 9; ++i) w += std::abs(int(kernel[i]));
    return w;
}

#if defined(__wasm_simd128__)
// The WebAssembly compiler widens the plain loop below to 32-bit lanes and
// spends most of its time unpacking bytes; this form keeps the sum in 16-bit
// lanes, eight pixels a step, and widens only the quotient's product (there
// is no 16-bit high multiply). The arithmetic is the plain loop's, wrapping
// sum included, so the results are the same. The shift is a constant: a
// variable one is split into one shift a lane. Returns the first column left.
template <int SHIFT>
int weighted_row_16_wasm(const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* out,
                         int x, int end, const int16_t* k, uint16_t multiplier) {
    v128_t kv[9];
    for (int j = 0; j < 9; ++j) kv[j] = wasm_i16x8_splat(k[j]);
    const v128_t m = wasm_i32x4_splat(int32_t(multiplier));
    const auto row_sum = [&](const uint8_t* p, int i, const v128_t* kr) {
        return wasm_i16x8_add(
            wasm_i16x8_add(wasm_i16x8_mul(kr[0], wasm_u16x8_load8x8(p + i - 1)),
                           wasm_i16x8_mul(kr[1], wasm_u16x8_load8x8(p + i))),
            wasm_i16x8_mul(kr[2], wasm_u16x8_load8x8(p + i + 1)));
    };
    int i = x;
    for (; i + 8 <= end; i += 8) {
        const v128_t s = wasm_i16x8_add(wasm_i16x8_add(row_sum(a, i, kv), row_sum(b, i, kv + 3)),
                                        row_sum(c, i, kv + 6));
        // |s| as unsigned (|-32768| is 32768); its product with the
        // multiplier is below 2^31, so one 32-bit shift takes both steps.
        const v128_t n = wasm_i16x8_abs(s);
        const v128_t low = wasm_u32x4_shr(wasm_i32x4_mul(wasm_u32x4_extend_low_u16x8(n), m), 16 + SHIFT);
        const v128_t high = wasm_u32x4_shr(wasm_i32x4_mul(wasm_u32x4_extend_high_u16x8(n), m), 16 + SHIFT);
        const v128_t q = wasm_u16x8_narrow_i32x4(low, high);
        const v128_t negative = wasm_i16x8_shr(s, 15);
        const v128_t signed_q = wasm_i16x8_sub(wasm_v128_xor(q, negative), negative);
        const v128_t v = wasm_i16x8_add(wasm_u16x8_load8x8(b + i), signed_q);
        // The narrowing saturates to 0..255, the clamp below.
        wasm_v128_store64_lane(out + i, wasm_u8x16_narrow_i16x8(v, v), 0);
    }
    return i;
}
#endif

// Kernels whose sum stays inside 16 bits (Sharpen, Blur and most user
// filters): the sum, the quotient and the pixel in 16-bit lanes.
ROW_KERNEL_BODY
void weighted_row_16(const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* out, int x,
                     int end, const int16_t* k, Reciprocal r) {
#if defined(__wasm_simd128__)
    // Divisors 9..16 shift by 3, 17..29 by 4.
    if (r.shift == 3) x = weighted_row_16_wasm<3>(a, b, c, out, x, end, k, r.multiplier);
    else if (r.shift == 4) x = weighted_row_16_wasm<4>(a, b, c, out, x, end, k, r.multiplier);
#endif
    const int16_t k0 = k[0], k1 = k[1], k2 = k[2], k3 = k[3], k4 = k[4], k5 = k[5], k6 = k[6],
                  k7 = k[7], k8 = k[8];
    const uint16_t m = r.multiplier;
    const int shift = r.shift;
    for (int i = x; i < end; ++i) {
        const int16_t s = int16_t(k0 * a[i - 1] + k1 * a[i] + k2 * a[i + 1] + k3 * b[i - 1] +
                                  k4 * b[i] + k5 * b[i + 1] + k6 * c[i - 1] + k7 * c[i] +
                                  k8 * c[i + 1]);
        // Truncated toward zero: the quotient of |s|, signed again.
        const uint16_t n = uint16_t(s < 0 ? -s : s);
        const uint16_t q = uint16_t(uint16_t((uint32_t(n) * m) >> 16) >> shift);
        const int16_t v = int16_t(b[i] + (s < 0 ? -int16_t(q) : int16_t(q)));
        out[i] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
    }
}

// Any kernel: the sum in 32 bits (nine coefficients of up to 99 times 255
// would wrap in 16 and turn a dark pixel white).
ROW_KERNEL_BODY
void weighted_row_32(const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* out, int x,
                     int end, const int16_t* kernel, float divisor) {
    const int32_t k0 = kernel[0], k1 = kernel[1], k2 = kernel[2], k3 = kernel[3], k4 = kernel[4],
                  k5 = kernel[5], k6 = kernel[6], k7 = kernel[7], k8 = kernel[8];
    for (int i = x; i < end; ++i) {
        const int32_t s = k0 * a[i - 1] + k1 * a[i] + k2 * a[i + 1] + k3 * b[i - 1] + k4 * b[i] +
                          k5 * b[i + 1] + k6 * c[i - 1] + k7 * c[i] + k8 * c[i + 1];
        // Truncated toward zero. Exact in floats: |s| < 2^18 and the divisor
        // is 9..29, so a quotient that is not whole stays at least 1/29 from
        // the next integer, far more than the rounding error.
        const int32_t q = int32_t(float(s) / divisor);
        const int32_t v = b[i] + q;
        out[i] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
    }
}

}  // namespace

void weighted_row(const uint8_t* const* rows, uint8_t* out, uint32_t x, uint32_t width,
                  const int16_t* kernel, uint8_t strength) {
    const int divisor = DIVISOR_BASE - std::min<int>(strength, MAX_STRENGTH);
    if (kernel_weight(kernel) * 255 <= 32767)
        run_row_form<weighted_row_16>(rows[0], rows[1], rows[2], out, int(x), x + width, kernel,
                                      reciprocal(divisor));
    else
        run_row_form<weighted_row_32>(rows[0], rows[1], rows[2], out, int(x), x + width, kernel,
                                      float(divisor));
}

namespace {

ROW_KERNEL_BODY
void gradient_body(const uint8_t* const* rows, uint8_t* out, uint32_t x, uint32_t width,
                   int variant, uint8_t threshold) {
    const uint8_t* top = rows[0] + x;
    const uint8_t* bottom = rows[1] + x;
    uint8_t* o = out + x;
    auto g = [&](int i) {
        return int16_t(std::abs(int16_t(top[i + 1]) - int16_t(bottom[i])) +
                       std::abs(int16_t(top[i]) - int16_t(bottom[i + 1])));
    };
    switch (variant) {
        case GRADIENT_PLAIN:
            for (int i = 0; i < int(width); ++i) {
                const int16_t v = g(i);
                o[i] = uint8_t(v > 255 ? 255 : v);
            }
            break;
        case GRADIENT_CELL:
            for (int i = 0; i < int(width); ++i) {
                const int16_t v = int16_t(top[i] + g(i) / 3);
                o[i] = uint8_t(v > 255 ? 255 : v);
            }
            break;
        case GRADIENT_BW_THRESHOLD:
            // g is never negative: compared as 16 bits, the loop stays in
            // 16-bit lanes.
            for (int i = 0; i < int(width); ++i) o[i] = uint16_t(g(i)) < threshold ? 0 : 255;
            break;
        default:
            std::memcpy(o, top, width);
            break;
    }
}

}  // namespace

void gradient_row(const uint8_t* const* rows, uint8_t* out, uint32_t x, uint32_t width,
                  int variant, uint8_t threshold) {
    run_row_form<gradient_body>(rows, out, x, width, variant, threshold);
}

void fill_top_margin(uint8_t* buffer) {
    const uint32_t length = 2u * store_layout.row_stride;
    std::memset(buffer, 255, length);
    store_write_row(buffer, length, 0, 0);
}

OperationResult window_filter(uint8_t* band, uint8_t* row, int mode, const BlackWhiteSettings& bw,
                              uint32_t x, uint32_t width, uint32_t y, uint32_t depth) {
    fill_top_margin(band);
    if (mode == WINDOW_MODE_BLACK_WHITE) {
        BlackWhiteTables tables;
        prepare_black_white(bw.avg, bw.thr, tables);
        return run_filter(band, row, store_layout.margin_rows, store_layout.margin_rows, x, width,
                          y, depth, black_white_kernel, &tables, true);
    }
    return run_filter(band, row, 1, 1, x, width, y, depth, average_kernel, nullptr);
}

OperationResult weighted_filter(uint8_t* band, uint8_t* row, const int16_t* kernel, uint32_t x,
                                uint32_t width, uint32_t y, uint32_t depth, uint8_t strength) {
    fill_top_margin(band);
    const WeightedContext context{kernel, strength};
    return run_filter(band, row, 1, 1, x, width, y, depth, weighted_kernel, &context);
}

// Row r's result needs rows r and r + 1 only, so it goes straight to row r.
OperationResult gradient_filter(uint8_t* band, uint8_t* row, const GradientSettings& settings,
                                uint32_t x, uint32_t width, uint32_t y, uint32_t depth) {
    return run_filter(band, row, 0, 1, x, width, y, depth, gradient_kernel, &settings);
}

OperationResult black_white_area(const StoreRect& a, const BlackWhiteSettings& settings) {
    return window_filter(buffers.band_buffer_b, buffers.row_buffer_a, WINDOW_MODE_BLACK_WHITE,
                         settings, a.x, a.width, a.y, a.depth);
}

OperationResult average_area(const StoreRect& a, const NoSettings&) {
    return window_filter(buffers.band_buffer_b, buffers.row_buffer_a, WINDOW_MODE_AVERAGE, {},
                         a.x, a.width, a.y, a.depth);
}

OperationResult sharpen_area(const StoreRect& a, const StrengthSettings& settings) {
    return weighted_filter(buffers.band_buffer_b, buffers.row_buffer_a, sharpen_kernel, a.x,
                           a.width, a.y, a.depth, settings.strength);
}

OperationResult blur_area(const StoreRect& a, const StrengthSettings& settings) {
    return weighted_filter(buffers.band_buffer_b, buffers.row_buffer_a, blur_kernel, a.x, a.width,
                           a.y, a.depth, settings.strength);
}

OperationResult user_filter_area(const StoreRect& a, const UserFilterSettings& settings) {
    return weighted_filter(buffers.band_buffer_b, buffers.row_buffer_a, settings.kernel, a.x,
                           a.width, a.y, a.depth, settings.strength);
}

OperationResult gradient_area(const StoreRect& a, const GradientSettings& settings) {
    return gradient_filter(buffers.band_buffer_a, buffers.row_buffer_a, settings, a.x, a.width,
                           a.y, a.depth);
}
