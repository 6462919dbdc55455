// Shared by the end-to-end tests of the editing commands: a small gray
// picture written as a PCX file independently of the program's writer, the
// decoding of the files the program saves, curve files, and the menu paths.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace grayfix {

// Gray levels as stored in the file; the program works on densities
// (255 - gray) and writes 255 - density back.
struct Picture {
    int width = 0, depth = 0;
    std::vector<uint8_t> gray;
    int at(int x, int y) const { return gray[size_t(y) * width + x]; }
    int density(int x, int y) const { return 255 - at(x, y); }
};

template <class F>
Picture picture(int w, int d, F f) {
    Picture p{w, d, std::vector<uint8_t>(size_t(w) * d)};
    for (int y = 0; y < d; ++y)
        for (int x = 0; x < w; ++x) p.gray[size_t(y) * w + x] = uint8_t(f(x, y));
    return p;
}

// The picture whose densities are the function's values.
template <class F>
Picture from_densities(int w, int d, F f) {
    return picture(w, d, [&](int x, int y) { return 255 - (f(x, y) & 255); });
}

// Every byte as a run of one; the width is even-padded as the format asks.
inline std::string pcx_file(const Picture& p) {
    std::string s(128, '\0');
    auto word = [&](int at, int v) {
        s[size_t(at)] = char(v & 0xFF);
        s[size_t(at) + 1] = char(v >> 8);
    };
    const int line = (p.width + 1) & ~1;
    s[0] = 10, s[1] = 5, s[2] = 1, s[3] = 8, s[65] = 1;
    word(8, p.width - 1);
    word(10, p.depth - 1);
    word(66, line);
    for (int y = 0; y < p.depth; ++y)
        for (int x = 0; x < line; ++x) s += char(0xC1), s += char(x < p.width ? p.at(x, y) : 0);
    s += char(12);
    for (int k = 0; k < 768; ++k) s += char(k / 3);
    return s;
}

// Decodes a file the program wrote (its width and depth, the gray levels).
inline bool read_pcx(const std::string& s, Picture& p) {
    if (s.size() < 128 + 769 || s[0] != 10 || s[1] != 5) return false;
    auto word = [&](int at) { return uint8_t(s[size_t(at)]) | uint8_t(s[size_t(at) + 1]) << 8; };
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
            if ((c & 0xC0) == 0xC0) n = c & 0x3F, c = uint8_t(s[at++]);
            for (int k = 0; k < n; ++k, ++x)
                if (x < p.width) p.gray.push_back(c);
        }
        if (x != line) return false;
    }
    return at == s.size() - 769 && s[at] == 12;
}

// The 256 values of a curve file (hexadecimal text); empty when unreadable.
inline std::vector<int> read_curve(const std::string& text) {
    std::vector<int> v;
    unsigned value = 0;
    int used = 0;
    const char* p = text.c_str();
    while (v.size() < 256 && std::sscanf(p, "%x%n", &value, &used) == 1) {
        v.push_back(int(value));
        p += used;
    }
    if (v.size() != 256) v.clear();
    return v;
}

// Keys that pick item n of the menu shown: n times Right, then Enter.
inline std::string item(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "key Right\n";
    return s + "key Enter\n";
}

// Items picked one after another, from the menu shown.
inline std::string path(std::initializer_list<int> items) {
    std::string s;
    for (int n : items) s += item(n);
    return s;
}

// From the main menu: File > Load > Image > New, the only PCX file in the
// folder, and a pause for the layout redraw that moves the pointer.
inline const std::string LOAD_ONLY_IMAGE = path({1, 1, 1, 1}) + "click 60 86\nkey Enter\nidle 10\n";
// From the main menu: Edit > Data.
inline const std::string DATA = path({3, 1});
// The area question answered with Entire_Image and Yes.
inline const std::string ENTIRE = path({1, 1});
// From the main menu: File > Save > Image > Entire_Image, Yes, the name.
inline std::string save_image(const std::string& base) {
    return path({1, 2, 1}) + ENTIRE + "type " + base + "\nkey Enter\nidle 5\n";
}
// From the main menu: Options > Preview_Mode > On.
inline const std::string PREVIEW_ON = path({5, 2, 1}) + "idle 10\n";
// The window: image pixel (x, y) is at (24 + x, 68 + y) in the source pane,
// and at (322 + x, 68 + y) in the result pane of preview mode.
constexpr int WINDOW_X = 24, WINDOW_Y = 68, RESULT_PANE_X = 322;

}  // namespace grayfix
