// Gray pictures for the end-to-end tests: made from a function, written as
// PCX files that do not depend on the writer under test (support/pcx_file.h,
// with a gray-ramp palette), and read back from the files the program wrote.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/pcx_file.h"

namespace e2e {

// Gray levels as the file holds them (0 black); the program works on
// densities, 255 - gray.
struct Picture {
    int width = 0, depth = 0;
    std::vector<uint8_t> gray;
    int at(int x, int y) const { return gray[size_t(y) * size_t(width) + size_t(x)]; }
    uint8_t& at(int x, int y) { return gray[size_t(y) * size_t(width) + size_t(x)]; }
    int density(int x, int y) const { return 255 - at(x, y); }
    bool operator==(const Picture&) const = default;
};

template <class F>
Picture picture(int w, int d, F f) {
    Picture p{w, d, std::vector<uint8_t>(size_t(w) * size_t(d))};
    for (int y = 0; y < d; ++y)
        for (int x = 0; x < w; ++x) p.at(x, y) = uint8_t(f(x, y));
    return p;
}

// The picture as a PCX file (see fixture::gray_file).
inline std::string gray_pcx_file(const Picture& p, bool even_lines = false) {
    return fixture::gray_file(p.width, p.depth, [&](int x, int y) { return p.at(x, y); }, even_lines);
}

// Decodes a file the program wrote: version 5, run-length lines of the
// header's length, the palette mark after the last line.
inline bool read_pcx(const std::string& s, Picture& p) {
    if (s.size() < 128 + 769 || s[0] != 10 || s[1] != 5) return false;
    auto word = [&](size_t at) { return int(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8); };
    p.width = word(8) + 1;
    p.depth = word(10) + 1;
    const int line = word(66);
    if (line < p.width) return false;
    p.gray.clear();
    size_t at = 128;
    for (int y = 0; y < p.depth; ++y) {
        int x = 0;
        while (x < line && at < s.size()) {
            uint8_t c = uint8_t(s[at++]);
            int n = 1;
            if ((c & 0xC0) == 0xC0 && at < s.size()) n = c & 0x3F, c = uint8_t(s[at++]);
            for (int k = 0; k < n; ++k, ++x)
                if (x < p.width) p.gray.push_back(c);
        }
        if (x != line) return false;
    }
    return at == s.size() - 769 && s[at] == 12;
}

}  // namespace e2e
