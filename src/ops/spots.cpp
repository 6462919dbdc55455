// SpotRemove and SpotFill: a pixel whose value equals the pattern's centre
// and whose eight neighbours fit the pattern becomes white (SpotRemove) or
// black (SpotFill). Both run through the band frame, so every decision looks
// at source pixels only.
#include "ops/spots.h"

#include "core/state.h"
#include "ops/band_frame.h"
#include "ops/row_forms.h"

// An entry of 1, which a black-and-white pixel never has, accepts any
// neighbour in SpotRemove's test (each neighbour must differ from its entry).
const SpotPattern remove_pattern_1 = {{1, 255, 1, 255, 255, 255, 1, 255, 1}};
const SpotPattern remove_pattern_2 = {{0, 0, 0, 0, 255, 0, 0, 0, 0}};
const SpotPattern fill_pattern_1 = {{255, 255, 255, 255, 0, 255, 255, 255, 255}};
const SpotPattern fill_pattern_2 = {{0, 0, 0, 0, 0, 0, 0, 0, 0}};

namespace {

constexpr int CENTRE = 4;

bool is_pixel_value(int16_t v) { return v >= 0 && v <= 255; }

struct SpotContext {
    int kind;
    const SpotPattern* pattern;
};

uint32_t spot_kernel(const uint8_t* const* rows, uint8_t* out, uint32_t x, uint32_t width,
                     const void* context) {
    const auto* c = static_cast<const SpotContext*>(context);
    return spot_row(rows, out, x, width, c->kind, *c->pattern);
}

}  // namespace

bool spot_remove_matches(const uint8_t* neighbourhood, const SpotPattern& pattern) {
    for (int j = 0; j < 9; ++j)
        if (j != CENTRE && neighbourhood[j] == pattern.values[j]) return false;
    return true;
}

bool spot_fill_matches(const uint8_t* neighbourhood, const SpotPattern& pattern) {
    for (int j = 0; j < 9; ++j)
        if (j != CENTRE && neighbourhood[j] != pattern.values[j]) return false;
    return true;
}

namespace {

ROW_KERNEL_BODY
uint32_t spot_body(const uint8_t* const* rows, uint8_t* out, uint32_t x, uint32_t width, int kind,
                   const SpotPattern& pattern) {
    const int16_t* e = pattern.values;
    // A centre entry outside 0..255 matches no pixel; so, for SpotFill, does
    // any entry outside that range.
    if (!is_pixel_value(e[CENTRE])) return 0;
    uint8_t value[9];
    uint8_t any[9];  // 1 where SpotRemove's entry can equal no pixel
    for (int j = 0; j < 9; ++j) {
        if (kind == SPOT_FILL && !is_pixel_value(e[j])) return 0;
        value[j] = uint8_t(e[j]);
        any[j] = is_pixel_value(e[j]) ? 0 : 1;
    }
    const uint8_t* a = rows[0];
    const uint8_t* b = rows[1];
    const uint8_t* c = rows[2];
    const int end = x + width;
    uint32_t count = 0;
    if (kind == SPOT_REMOVE) {
        for (int i = x; i < end; ++i) {
            const uint8_t m = uint8_t(
                (b[i] == value[4]) & ((a[i - 1] != value[0]) | any[0]) &
                ((a[i] != value[1]) | any[1]) & ((a[i + 1] != value[2]) | any[2]) &
                ((b[i - 1] != value[3]) | any[3]) & ((b[i + 1] != value[5]) | any[5]) &
                ((c[i - 1] != value[6]) | any[6]) & ((c[i] != value[7]) | any[7]) &
                ((c[i + 1] != value[8]) | any[8]));
            out[i] = uint8_t(b[i] & (m - 1));  // 0 where it matched
            count += m;
        }
    } else if (kind == SPOT_FILL) {
        for (int i = x; i < end; ++i) {
            const uint8_t m = uint8_t((b[i] == value[4]) & (a[i - 1] == value[0]) &
                                      (a[i] == value[1]) & (a[i + 1] == value[2]) &
                                      (b[i - 1] == value[3]) & (b[i + 1] == value[5]) &
                                      (c[i - 1] == value[6]) & (c[i] == value[7]) &
                                      (c[i + 1] == value[8]));
            out[i] = uint8_t(b[i] | (0 - m));  // 255 where it matched
            count += m;
        }
    }
    return count;
}

}  // namespace

uint32_t spot_row(const uint8_t* const* rows, uint8_t* out, uint32_t x, uint32_t width, int kind,
                  const SpotPattern& pattern) {
    return run_row_form<spot_body>(rows, out, x, width, kind, pattern);
}

OperationResult spot_filter(uint8_t* band, uint8_t* row, int kind, const SpotPattern& pattern,
                            uint32_t x, uint32_t width, uint32_t y, uint32_t depth) {
    const SpotContext context{kind, &pattern};
    BandJob job;
    job.band = band;
    job.row = row;
    job.above = 1;
    job.below = 1;
    job.x = x;
    job.width = width;
    job.y = y;
    job.depth = depth;
    job.kernel = spot_kernel;
    job.context = &context;
    // The kernel depends on its rows and the pattern alone.
    job.parallel = true;
    return run_band_frame(job);
}

OperationResult spot_remove_area(const StoreRect& a, const SpotRemoveSettings& settings) {
    return spot_filter(buffers.band_buffer_b, buffers.row_buffer_a, SPOT_REMOVE, settings.pattern,
                       a.x, a.width, a.y, a.depth);
}

OperationResult spot_fill_area(const StoreRect& a, const SpotFillSettings& settings) {
    return spot_filter(buffers.band_buffer_b, buffers.row_buffer_a, SPOT_FILL, settings.pattern,
                       a.x, a.width, a.y, a.depth);
}
