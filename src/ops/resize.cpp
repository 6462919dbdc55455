// Resize_Area scales a rectangle by nearest-neighbour sampling; Reduce_All
// shrinks the whole image by interpolating between
// neighbouring rows, then columns, through small built-in weight tables.
#include "ops/resize.h"

#include <algorithm>
#include <array>
#include <vector>
#include <cstdint>
#include <cstring>

#include "core/state.h"
#include "view/view_layout.h"
#include "ops/geometry.h"
#include "ops/parallel_rows.h"
#include "store/layout.h"
#include "store/row_store.h"
#include "ui/input.h"
#include "ui/messages.h"
#include "ui/screen.h"

namespace {

// Weights per factor 6..16. Most are 256 x the fraction of the way from
// input k to k + 1 at which an output centred on the input falls; each
// period of n holds factor x n / 16 non-zero weights.
constexpr uint8_t PATTERN_6[] = {213, 0, 0, 128, 0, 0, 43, 0};
constexpr uint8_t PATTERN_7[] = {164, 0, 237, 0, 0, 54, 0, 128, 0, 201, 0, 0, 18, 0, 91, 0};
constexpr uint8_t PATTERN_8[] = {128, 0};
constexpr uint8_t PATTERN_9[] = {99, 0, 42, 241, 0, 184, 0, 128, 0, 71, 0, 14, 213, 0, 156, 0};
constexpr uint8_t PATTERN_10[] = {76, 230, 0, 128, 0, 25, 179, 0};
constexpr uint8_t PATTERN_11[] = {58, 174, 0, 34, 151, 0, 11, 128, 244, 0, 104, 221, 0, 81, 209, 0};
constexpr uint8_t PATTERN_12[] = {42, 128, 213, 0};
constexpr uint8_t PATTERN_13[] = {29, 88, 147, 206, 0, 9, 68, 128, 184, 246, 0, 49, 108, 167, 226, 0};
constexpr uint8_t PATTERN_14[] = {18, 54, 91, 128, 164, 201, 237, 0};
constexpr uint8_t PATTERN_15[] = {8,   25,  42,  59,  76,  93,  110, 128,
                                  145, 162, 179, 196, 213, 230, 247, 0};
constexpr uint8_t PATTERN_16[] = {255};

// Whole periods of a row reduced with the pattern's taps known when
// compiling: the inner loop has constant offsets and weights. Every
// pattern's last weight is 0, so a period reads only its own pixels.
using PeriodsFn = void (*)(const uint8_t* src, uint8_t* dst, uint32_t periods);

template <const auto& P>
void reduce_periods(const uint8_t* src, uint8_t* dst, uint32_t periods) {
    constexpr size_t N = std::size(P);
    constexpr size_t M = [] {
        size_t m = 0;
        for (uint8_t w : P) m += w != 0;
        return m;
    }();
    struct Tap {
        uint16_t k, w;
    };
    constexpr std::array<Tap, M> taps = [] {
        std::array<Tap, M> t{};
        size_t i = 0;
        for (size_t k = 0; k < N; ++k)
            if (P[k]) t[i++] = {uint16_t(k), P[k]};
        return t;
    }();
    static_assert(P[N - 1] == 0);
    for (uint32_t p = 0; p < periods; ++p, src += N, dst += M)
        for (size_t i = 0; i < M; ++i) {
            const unsigned w = taps[i].w;
            dst[i] = uint8_t((src[taps[i].k + 1] * w) / 256 + (src[taps[i].k] * (256 - w)) / 256);
        }
}

struct PatternEntry {
    const uint8_t* weights;
    uint16_t period;
    uint16_t outputs;   // non-zero weights per period
    PeriodsFn periods;  // nullptr: no pass runs with this pattern
};

template <const auto& P>
constexpr PatternEntry entry() {
    uint16_t outputs = 0;
    for (uint8_t w : P) outputs = uint16_t(outputs + (w != 0));
    if constexpr (std::size(P) > 1)
        return {P, uint16_t(std::size(P)), outputs, reduce_periods<P>};
    else
        return {P, uint16_t(std::size(P)), outputs, nullptr};
}

constexpr PatternEntry PATTERNS[] = {
    entry<PATTERN_6>(),  entry<PATTERN_7>(),  entry<PATTERN_8>(),  entry<PATTERN_9>(),
    entry<PATTERN_10>(), entry<PATTERN_11>(), entry<PATTERN_12>(), entry<PATTERN_13>(),
    entry<PATTERN_14>(), entry<PATTERN_15>(), entry<PATTERN_16>(),
};

const PatternEntry* known_pattern(const uint8_t* pattern, uint16_t period) {
    for (const PatternEntry& e : PATTERNS)
        if (e.weights == pattern && e.period == period) return &e;
    return nullptr;
}

constexpr int FACTOR_MIN = 6, FACTOR_FULL = 16;

// Where each output pixel of a row comes from: the input column and the
// weight towards the column right of it. Planned once per pass.
// Sized once for the widest row the run allows.
struct ColumnPlan {
    uint32_t count = 0;
    std::vector<uint32_t> column;
    std::vector<uint8_t> weight;
};

void plan_columns(ColumnPlan& plan, const uint8_t* pattern, uint16_t period, uint32_t x,
                  uint32_t width) {
    if (plan.column.size() < widest_row()) {
        plan.column.assign(widest_row(), 0);
        plan.weight.assign(widest_row(), 0);
    }
    plan.count = 0;
    uint16_t phase = 0;
    for (uint32_t c = x; c < uint32_t(x) + width; ++c) {
        const uint8_t w = pattern[phase];
        if (w != 0 && plan.count < plan.column.size()) {
            plan.column[plan.count] = c;
            plan.weight[plan.count] = w;
            ++plan.count;
        }
        if (++phase == period) phase = 0;
    }
}

inline uint8_t blend(unsigned left, unsigned right, unsigned w) {
    return uint8_t((right * w) / 256 + (left * (256 - w)) / 256);
}

void apply_plan(const ColumnPlan& plan, const uint8_t* src, uint8_t* dst, uint32_t x,
                uint32_t stride, const PatternEntry* known, uint32_t width) {
    uint32_t n = plan.count;
    // The pixel right of the last stored column is 0, never read past the row.
    if (n && plan.column[n - 1] + 1u >= stride) {
        --n;
        dst[x + n] = blend(src[plan.column[n]], 0, plan.weight[n]);
    }
    uint32_t k = 0;
    // Whole periods at once for a pattern of the table, the rest from the plan.
    if (known && known->periods) {
        const uint32_t periods = width / known->period;
        known->periods(src + x, dst + x, periods);
        k = std::min<uint32_t>(n, periods * known->outputs);
    }
    for (; k < n; ++k) {
        const uint32_t c = plan.column[k];
        dst[x + k] = blend(src[c], src[c + 1], plan.weight[k]);
    }
}

ColumnPlan column_plan;

// The width pass's rows on the pool: each result row through the plan, in
// the store's memory.
struct WidthPass {
    const PatternEntry* known = nullptr;
    uint32_t x = 0, width = 0, keep = 0;
    uint32_t y = 0, done_before = 0, total = 0;
};

void width_pass_items(const MappedRows& rows, uint32_t from, uint32_t to, uint8_t* scratch,
                      const void* context) {
    const auto& p = *static_cast<const WidthPass*>(context);
    for (uint32_t k = from; k < to; ++k) {
        uint8_t* row = rows.result(p.y + k);
        std::memcpy(scratch, row, rows.stride);
        apply_plan(column_plan, scratch, row, p.x, uint32_t(rows.stride), p.known, p.width);
        zero_bytes(row, p.x + p.keep, p.width - p.keep);
    }
}

void width_pass_progress(uint32_t item, const void* context) {
    const auto& p = *static_cast<const WidthPass*>(context);
    show_row_progress(p.done_before + item, p.total);
}

// True when the pool ran the pass; stopped then tells whether Esc ended it.
bool width_pass_parallel(const OperationRows& rows, const WidthPass& pass, uint32_t count,
                         bool& stopped) {
    // Measured: a 2048 x 4096 image's pass pays no second thread.
    const RowJob job = move_job(rows, count, uint64_t(2) * rows.stride, width_pass_items,
                                width_pass_progress, &pass, pass.y, count);
    uint32_t done = 0;
    return run_rows_parallel(job, done, stopped);
}

}  // namespace


ReducePattern reduce_pattern(int factor) {
    if (factor < FACTOR_MIN || factor > FACTOR_FULL) return {};
    return {PATTERNS[factor - FACTOR_MIN].weights, PATTERNS[factor - FACTOR_MIN].period};
}


uint32_t reduced_size(uint32_t size, int factor) {
    if (size == 0) return 0;
    return std::max<uint32_t>(1, size * uint32_t(factor) / 16);
}

void interpolate_rows(const uint8_t* upper, const uint8_t* lower, uint8_t* out, uint32_t x,
                      uint32_t width, uint8_t weight) {
    const uint32_t w = weight, rest = uint16_t(256 - w);
    for (uint32_t c = x; c < uint32_t(x) + width; ++c)
        out[c] = uint8_t((uint16_t(lower[c] * w) >> 8) + (uint16_t(upper[c] * rest) >> 8));
}

uint32_t reduce_row_columns(const uint8_t* src, uint8_t* dst, const uint8_t* pattern,
                            uint16_t period, uint32_t x, uint32_t width, uint32_t stride) {
    plan_columns(column_plan, pattern, period, x, width);
    apply_plan(column_plan, src, dst, x, stride, known_pattern(pattern, period), width);
    return column_plan.count;
}

OperationResult resize_area(uint8_t* src, uint8_t* dst, uint32_t x, uint32_t width, uint32_t y,
                            uint32_t depth, uint32_t new_width, uint32_t new_depth) {
    OperationResult result;
    const OperationRows rows = operation_rows();
    const uint32_t w = columns_inside(rows, x, width);
    const uint32_t d = rows_inside(rows, y, depth);
    const uint32_t out_w = columns_inside(rows, x, new_width);
    const uint32_t out_d = rows_inside(rows, y, new_depth);
    if (w == 0 || d == 0 || out_w == 0 || out_d == 0) return result;
    // Source columns in whole pixels, planned once for every row.
    std::vector<uint32_t> from(out_w);
    for (uint32_t c = 0; c < out_w; ++c)
        from[c] = x + std::min<uint32_t>(uint32_t(uint64_t(c) * width / new_width), w - 1u);
    flush_keys();
    // In place, enlarging reads rows above the one it writes and shrinking
    // rows below it: that order never overwrites a row before it is read.
    const bool descending = new_depth >= depth;
    // The scaled row, kept while enlarging repeats its source row.
    uint8_t* scaled = buffers.scratch_buffer;
    uint32_t scaled_from = UINT32_MAX;
    for (uint32_t done = 0; done < out_d; ++done) {
        if (esc_pressed()) {
            result.stopped = true;
            break;
        }
        result.rows_done = done + 1;
        show_row_progress(done, out_d);
        const uint32_t t = descending ? out_d - 1 - done : done;
        const uint32_t source = y + std::min<uint32_t>(uint32_t(uint64_t(t) * depth / new_depth),
                                                       d - 1);
        if (source != scaled_from) {
            read_source_rows(rows, src, source, 1);
            for (uint32_t c = 0; c < out_w; ++c) scaled[c] = src[from[c]];
            scaled_from = source;
        }
        if (x == 0 && out_w == rows.stride) {
            write_result_row(rows, scaled, y + t);
            continue;
        }
        // The row as it is, so that its pixels outside the copy stay.
        read_result_row(rows, dst, y + t);
        std::memcpy(dst + x, scaled, out_w);
        write_result_row(rows, dst, y + t);
    }
    // Enlarging goes up from the bottom, shrinking down from the top.
    const uint32_t done = result.rows_done;
    if (done)
        result.written = {x, out_w, (descending ? y + out_d - done : y) + rows.result_offset, done};
    return result;
}

OperationResult resize_area(const StoreRect& a, const ResizeSettings& settings) {
    return resize_area(buffers.row_buffer_a, buffers.row_buffer_b, a.x, a.width, a.y, a.depth,
                       settings.new_width, settings.new_depth);
}

StoreRect resize_will_write(const StoreRect& a, const ResizeSettings& settings) {
    const OperationRows rows = operation_rows();
    if (columns_inside(rows, a.x, a.width) == 0 || rows_inside(rows, a.y, a.depth) == 0) return {};
    const uint32_t w = columns_inside(rows, a.x, settings.new_width);
    const uint32_t d = rows_inside(rows, a.y, settings.new_depth);
    if (w == 0 || d == 0) return {};
    return {a.x, w, a.y + rows.result_offset, d};
}

uint32_t reduce_rows(uint8_t* band, uint8_t* row, const ReducePattern& reduce, bool width_pass,
                     uint32_t x, uint32_t width, uint32_t y, uint32_t depth, bool& stopped) {
    const OperationRows rows = operation_rows();
    const uint32_t w = columns_inside(rows, x, width);
    const uint32_t d = rows_inside(rows, y, depth);
    const uint8_t* pattern = reduce.weights;
    const uint16_t period = reduce.period;
    // With a width pass to follow, this pass is the first half of the progress.
    const uint32_t total = width_pass ? 2 * d : d;
    uint16_t phase = 0;
    uint32_t out = y;
    stopped = false;
    flush_keys();
    for (uint32_t j = y; j < y + d; ++j) {
        // The image shrinks in place as the rows go: stopped part-way it
        // would be neither the old one nor the new. An Esc is noted and the
        // pass, one read and write a row, runs to its end.
        if (!stopped && esc_pressed()) stopped = true;
        show_row_progress(j - y, total);
        const uint8_t weight = pattern[phase];
        if (weight != 0) {
            // Rows j and j + 1; the row below the source half reads as 0.
            read_source_rows(rows, band, j, 2);
            // Output row out keeps its pixels outside the area; in place it is
            // never below j, so no input row is overwritten before it is read.
            read_source_rows(rows, row, out, 1);
            interpolate_rows(band, band + rows.stride, row, x, w, weight);
            write_result_row(rows, row, out);
            ++out;
        }
        if (++phase == period) phase = 0;
    }
    // The rows given up, and the row just below the old image.
    for (uint32_t j = out; j <= y + d; ++j) {
        read_result_row(rows, row, j);
        zero_bytes(row, x, w);
        write_result_row(rows, row, j);
    }
    return out;
}

bool reduce_columns(uint8_t* src, uint8_t* dst, const uint8_t* pattern, uint16_t period,
                    bool after_depth_pass, uint32_t x, uint32_t width, uint32_t new_width,
                    uint32_t y, uint32_t end_row) {
    const OperationRows rows = operation_rows();
    const uint32_t w = columns_inside(rows, x, width);
    const uint32_t count = end_row > y ? rows_inside(rows, y, end_row - y) : 0;
    // After a depth pass this is the second half of the progress.
    uint32_t done = after_depth_pass ? count : 0;
    const uint32_t total = after_depth_pass ? 2 * count : count;
    plan_columns(column_plan, pattern, period, x, w);
    const PatternEntry* known = known_pattern(pattern, period);
    const uint32_t keep = std::min(column_plan.count, new_width);
    flush_keys();
    bool stopped = false;
    const WidthPass pass{known, x, w, keep, y, done, total};
    if (count && width_pass_parallel(rows, pass, count, stopped)) return !stopped;
    for (uint32_t i = y; i < y + count; ++i) {
        if (esc_pressed()) return false;
        show_row_progress(done, total);
        read_result_row(rows, src, i);
        std::memcpy(dst, src, rows.stride);
        apply_plan(column_plan, src, dst, x, rows.stride, known, w);
        // Everything past the new width, the output beyond it included, is 0.
        zero_bytes(dst, x + keep, w - keep);
        write_result_row(rows, dst, i);
        ++done;
    }
    return true;
}

namespace {

// Zeroes every row of the half being written from the source row on.
void clear_result_rows_from(uint32_t row) {
    const uint32_t first = row + store_layout.result_offset;
    if (first < store_layout.store_rows) clear_rows_from(uint32_t(first));
}

}  // namespace

OperationResult reduce_all(const ReduceSettings& settings) {
    OperationResult result;
    StoreLayout& s = store_layout;
    const uint32_t x = 0, width = s.image_width;
    const uint32_t y = s.top_row, depth = s.image_depth;
    uint32_t end_row = y + depth;
    result.written = reduce_all_will_write();
    bool stopped = false;

    const ReducePattern rows_pattern = reduce_pattern(settings.depth_factor);
    const ReducePattern columns_pattern = reduce_pattern(settings.width_factor);
    const bool depth_pass = rows_pattern.weights && settings.depth_factor < FACTOR_FULL;
    const bool width_pass = columns_pattern.weights && settings.width_factor < FACTOR_FULL;
    if (depth_pass) {
        image_view.scroll_y = s.top_row;
        show_status(STATUS_WORKING);
        uint32_t new_depth = reduced_size(depth, settings.depth_factor);
        // An Esc here still gives the whole image at its new depth; only the
        // width pass is not started.
        reduce_rows(buffers.band_buffer_a, buffers.row_buffer_a, rows_pattern, width_pass, x, width,
                    y, depth, stopped);
        if (!s.preview_mode) s.image_depth = new_depth;
        end_row = y + new_depth;
        result.rows_done = new_depth;
        // Below the new image nothing is left, the row made past it included.
        clear_result_rows_from(end_row);
    }

    if (!stopped && width_pass) {
        image_view.scroll_x = 0;
        show_status(STATUS_WORKING);
        const uint32_t new_width = uint32_t(reduced_size(width, settings.width_factor));
        stopped = !reduce_columns(buffers.row_buffer_a, buffers.row_buffer_b,
                                  columns_pattern.weights, columns_pattern.period, depth_pass, x,
                                  width, new_width, y, end_row);
        if (!s.preview_mode) s.image_width = new_width;
        result.rows_done = end_row - y;
    }

    s.image_present = s.image_width != 0 && s.image_depth != 0;
    update_scroll_limits();
    if (image_view.scroll_y > image_view.scroll_limit_y) image_view.scroll_y = image_view.scroll_limit_y;
    result.stopped = stopped;
    return result;
}

StoreRect reduce_all_will_write() {
    const StoreLayout& s = store_layout;
    const uint32_t limit = source_rows_limit();
    if (s.top_row >= limit || s.row_stride == 0) return {};
    return {0, s.row_stride, uint32_t(s.top_row) + s.result_offset, limit - s.top_row};
}
