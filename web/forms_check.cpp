// The web build's own forms of the row kernels (Sharpen/Blur and the PCX
// decoder) against the native ones: the same pseudo-random input through
// both builds prints one hash each, and web/browser_test.js compares them.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ops/filters.h"
#include "pcx/pcx_codec.h"

namespace {

struct Hash {
    uint32_t value = 2166136261u;
    void add(uint32_t v) { value = (value ^ v) * 16777619u; }
};

uint32_t seed = 11;
uint32_t next_random() {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
}

// Every strength (and two past the last) of Sharpen, Blur and a user kernel
// with large weights, over random and black-and-white rows at odd starts
// and widths.
uint32_t weighted_rows() {
    const int width = 700, stride = width + 32;
    std::vector<uint8_t> image(size_t(stride) * 3), out(stride);
    const int16_t user[9] = {3, -5, 2, 7, 9, -4, 1, -1, 6};
    const int16_t* kernels[3] = {sharpen_kernel, blur_kernel, user};
    Hash h;
    for (int rep = 0; rep < 200; ++rep) {
        for (auto& v : image) {
            v = uint8_t(next_random());
            if (rep % 3 == 0) v = v > 128 ? 255 : 0;
        }
        const uint8_t* rows[3] = {image.data() + 8, image.data() + 8 + stride,
                                  image.data() + 8 + 2 * stride};
        for (const int16_t* kernel : kernels)
            for (int strength = 0; strength <= 22; ++strength) {
                std::fill(out.begin(), out.end(), 0);
                weighted_row(rows, out.data(), uint16_t(1 + rep % 11), uint16_t(width - 20 - rep % 37),
                             kernel, uint8_t(strength));
                for (uint8_t v : out) h.add(v);
            }
    }
    return h.value;
}

// Code streams of literals, escaped singles and runs (short and of every
// length), decoded at random limits, both flips; what the decoder promises:
// the position, the bytes taken and the pixels before the position. The
// pixels between the position and the limit may hold passing values that
// differ from form to form, so they are left out. Nothing may land at or
// past the limit.
uint32_t decoded_spans() {
    std::vector<uint8_t> in(4096), row(4096 + 128);
    Hash h;
    for (int rep = 0; rep < 20000; ++rep) {
        const int style = rep % 4;
        size_t n = 0;
        while (n < in.size() - 2) {
            const uint32_t r = next_random() % 100;
            if (style == 0 || r < 50) {
                const uint8_t v = uint8_t(next_random());
                if (v >= 0xC0) in[n++] = 0xC1;
                in[n++] = v;
            } else if (r < 80) {
                in[n++] = uint8_t(0xC0 | (1 + next_random() % (style == 3 ? 63 : 5)));
                in[n++] = uint8_t(next_random());
            } else {
                in[n++] = uint8_t(next_random() % 0xC0);
            }
        }
        const uint8_t* p = in.data();
        const uint32_t limit = 1 + next_random() % 4096;
        std::memset(row.data(), 0x5A, row.size());
        const uint32_t i = decode_span(p, in.data() + n, row.data(), next_random() % 8, limit,
                                       (rep & 1) ? 0xFF : 0);
        if (i > limit) return 0;
        for (uint32_t k = 0; k < i; ++k) h.add(row[k]);
        for (size_t k = limit; k < row.size(); ++k)
            if (row[k] != 0x5A) return 0;  // wrote past the limit
        h.add(i);
        h.add(uint32_t(p - in.data()));
    }
    return h.value;
}

}  // namespace

int main() {
    std::printf("weighted rows %08x\n", weighted_rows());
    std::printf("decoded spans %08x\n", decoded_spans());
}
