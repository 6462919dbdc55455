// The benchmarks' noise: every byte independent and evenly spread, as in a
// scan, whose rows have few runs. Deterministic, so every run and every
// tool sees the same pixels.
#include <cstring>

#include "bench_image.h"

namespace bench {

namespace {

// One splitmix64 step: eight well-mixed bytes from a counter.
uint64_t mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

void noise_gray_row(uint8_t* row, uint16_t width, uint32_t y) {
    uint64_t counter = uint64_t(y) << 16;
    for (uint32_t x = 0; x < width; x += 8) {
        const uint64_t bits = mix(0x9E3779B97F4A7C15ull * ++counter);
        const uint32_t n = width - x < 8 ? width - x : 8;
        std::memcpy(row + x, &bits, n);
    }
}

}  // namespace bench
