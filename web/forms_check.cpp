// The web build's own forms of the row kernels (Sharpen/Blur and the PCX
// decoder) against the native ones: the same pseudo-random input through
// both builds prints one hash each, and web/browser_test.js compares them.
// The hashes take only what the kernels promise, so every native form and
// the web form give the same values (a test of the native build runs them
// all: tests/pcx/forms_check_test.cpp).
#include "forms_check.h"

#include <algorithm>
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

struct Random {
    uint32_t seed;
    uint32_t next() {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    }
};

}  // namespace

// Every strength (and two past the last) of Sharpen, Blur and a user kernel
// with large weights, over random and black-and-white rows at odd starts
// and widths.
uint32_t weighted_rows_hash() {
    const int width = 700, stride = width + 32;
    std::vector<uint8_t> image(size_t(stride) * 3), out(stride);
    const int16_t user[9] = {3, -5, 2, 7, 9, -4, 1, -1, 6};
    const int16_t* kernels[3] = {sharpen_kernel, blur_kernel, user};
    Random random{11};
    Hash h;
    for (int rep = 0; rep < 200; ++rep) {
        for (auto& v : image) {
            v = uint8_t(random.next());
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
// length), decoded from random starts to random limits, both flips; what
// the decoder promises: the position (at most the limit), the bytes taken
// and the pixels from the start to the position. The pixels between the
// position and the limit may hold passing values that differ from form to
// form, so they are left out. Nothing may land before the start or at or
// past the limit.
SpansCheck decoded_spans_check() {
    constexpr uint8_t UNTOUCHED = 0x5A;
    std::vector<uint8_t> in(4096), row(4096 + 128);
    Random random{12};
    Hash h;
    for (int rep = 0; rep < 20000; ++rep) {
        const int style = rep % 4;
        size_t n = 0;
        while (n < in.size() - 2) {
            const uint32_t r = random.next() % 100;
            if (style == 0 || r < 50) {
                const uint8_t v = uint8_t(random.next());
                if (v >= 0xC0) in[n++] = 0xC1;
                in[n++] = v;
            } else if (r < 80) {
                in[n++] = uint8_t(0xC0 | (1 + random.next() % (style == 3 ? 63 : 5)));
                in[n++] = uint8_t(random.next());
            } else {
                in[n++] = uint8_t(random.next() % 0xC0);
            }
        }
        const uint8_t* p = in.data();
        const uint32_t limit = 1 + random.next() % 4096;
        const uint32_t start = std::min(random.next() % 8, limit - 1);
        std::memset(row.data(), UNTOUCHED, row.size());
        const uint32_t i =
            decode_span(p, in.data() + n, row.data(), start, limit, (rep & 1) ? 0xFF : 0);
        if (i < start || i > limit) return {0, "a position outside the start and the limit"};
        if (p < in.data() || p > in.data() + n) return {0, "a position outside the codes"};
        for (uint32_t k = 0; k < start; ++k)
            if (row[k] != UNTOUCHED) return {0, "a pixel written before the start"};
        for (size_t k = limit; k < row.size(); ++k)
            if (row[k] != UNTOUCHED) return {0, "a pixel written at or past the limit"};
        for (uint32_t k = start; k < i; ++k) h.add(row[k]);
        h.add(i);
        h.add(uint32_t(p - in.data()));
    }
    return {h.value, nullptr};
}

#ifndef QUILLORA_FORMS_CHECK_NO_MAIN
int main() {
    std::printf("weighted rows %08x\n", weighted_rows_hash());
    const SpansCheck spans = decoded_spans_check();
    if (spans.fault) {
        std::printf("decoded spans: %s\n", spans.fault);
        return 1;
    }
    std::printf("decoded spans %08x\n", spans.hash);
}
#endif
