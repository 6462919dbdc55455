// The gray level of a colour, in integers. Each weighted component is a
// single-precision number below 256 and a multiple of 2^-27 (the smallest,
// 0.11, has that spacing), so the double-precision sum of the three is exact
// and equals the sum of the components counted in units of 2^-27: three
// table look-ups, two additions and a shift give the same truncated sum as
// the floating-point formula, for a whole row at a time.
#include "pcx/gray_level.h"

namespace {

constexpr int FRACTION_BITS = 27;

struct Weights {
    uint64_t red[256], green[256], blue[256];
};

constexpr uint64_t in_units(double weight, int v) {
    return static_cast<uint64_t>(static_cast<double>(static_cast<float>(weight * v)) *
                                 static_cast<double>(1ull << FRACTION_BITS));
}

constexpr Weights make_weights() {
    Weights w{};
    for (int v = 0; v < 256; ++v) {
        w.red[v] = in_units(0.3, v);
        w.green[v] = in_units(0.59, v);
        w.blue[v] = in_units(0.11, v);
    }
    return w;
}

constexpr Weights WEIGHTS = make_weights();

inline uint8_t level(uint8_t r, uint8_t g, uint8_t b) {
    const uint64_t sum = WEIGHTS.red[r] + WEIGHTS.green[g] + WEIGHTS.blue[b];
    const uint32_t weighted = static_cast<uint32_t>(sum >> FRACTION_BITS);
    const uint32_t gray = r == g && g == b ? r : weighted < 255 ? weighted : 255;
    return static_cast<uint8_t>(gray);
}

}  // namespace

uint8_t gray_level(uint8_t red, uint8_t green, uint8_t blue) { return level(red, green, blue); }

void planes_to_density(const uint8_t* red, const uint8_t* green, const uint8_t* blue,
                       uint8_t* density, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
        density[i] = static_cast<uint8_t>(255 - level(red[i], green[i], blue[i]));
}

void interleaved_to_density(const uint8_t* rgb, uint32_t step, uint8_t* density, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i, rgb += step)
        density[i] = static_cast<uint8_t>(255 - level(rgb[0], rgb[1], rgb[2]));
}
