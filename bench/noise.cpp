// The benchmarks' images, deterministic, so every run and every tool sees
// the same pixels:
//   noise      every byte independent and evenly spread (few runs)
//   realistic  a smooth gradient with lines of text and mild noise
//   dithered   the realistic image through a 4 x 4 ordered screen: black
//              and white, runs of one and two pixels, as a dither leaves it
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

// Text: lines 16 rows high every 40 rows, characters 8 x 16 with a 6 x 10
// glyph of strokes, words of 3 to 9 characters.
bool ink_at(uint32_t x, uint32_t y) {
    const uint32_t line = y / 40, in_line = y % 40;
    if (in_line < 20 || in_line >= 36) return false;
    const uint32_t gy = (in_line - 20) - 3, cell = x / 8, gx = x % 8 - 1;
    if (gx >= 6 || gy >= 10) return false;
    const uint64_t word = mix(uint64_t(line) * 1000003u + cell / 10);
    if (cell % 10 >= 3 + word % 7) return false;  // the space after a word
    const uint64_t glyph = mix(uint64_t(line) << 32 | cell) & 0x0FFFFFFFFFFFFFFFull;
    // A glyph is made of two of its columns and two of its rows.
    const uint32_t c1 = uint32_t(glyph % 6), c2 = uint32_t(glyph / 6 % 6);
    const uint32_t r1 = uint32_t(glyph / 36 % 10), r2 = uint32_t(glyph / 360 % 10);
    return gx == c1 || gx == c2 || gy == r1 || gy == r2;
}

constexpr uint8_t SCREEN[16] = {8,   136, 40,  168, 200, 72,  232, 104,
                                56,  184, 24,  152, 248, 120, 216, 88};

}  // namespace

void noise_gray_row(uint8_t* row, uint16_t width, uint32_t y) {
    uint64_t counter = uint64_t(y) << 16;
    for (uint32_t x = 0; x < width; x += 8) {
        const uint64_t bits = mix(0x9E3779B97F4A7C15ull * ++counter);
        const uint32_t n = width - x < 8 ? width - x : 8;
        std::memcpy(row + x, &bits, n);
    }
}

void realistic_gray_row(uint8_t* row, uint16_t width, uint32_t y) {
    uint64_t bits = 0;
    for (uint32_t x = 0; x < width; ++x) {
        if (x % 32 == 0) bits = mix(0xD1B54A32D192ED03ull * ((uint64_t(y) << 16) + x + 1));
        // Mild noise: most pixels as the gradient, some one level off.
        const uint32_t b = uint32_t(bits & 3);
        bits >>= 2;
        const int noise = b == 3 ? 1 : b == 2 ? -1 : 0;
        int v = 40 + int(x * 180 / 2048) + int(y % 4000) / 200 + noise;
        if (ink_at(x, y)) v = 24 + noise;
        row[x] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
    }
}

void dithered_gray_row(uint8_t* row, uint16_t width, uint32_t y) {
    realistic_gray_row(row, width, y);
    for (uint32_t x = 0; x < width; ++x)
        row[x] = row[x] > SCREEN[(y % 4) * 4 + x % 4] ? 255 : 0;
}

void image_gray_row(ImageKind kind, uint8_t* row, uint16_t width, uint32_t y) {
    switch (kind) {
        case ImageKind::NOISE: noise_gray_row(row, width, y); break;
        case ImageKind::REALISTIC: realistic_gray_row(row, width, y); break;
        case ImageKind::DITHERED: dithered_gray_row(row, width, y); break;
    }
}

}  // namespace bench
