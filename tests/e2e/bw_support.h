// Shared by the dither and print end-to-end tests: a gray fixture as a PCX
// file, a Print curve file, the menu keys, and the black/white rules worked
// out here, independently of the program, from the fixture.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/menu_keys.h"
#include "support/gray_pcx.h"

namespace bw {

using e2e::Picture;
using e2e::picture;
using e2e::read_pcx;

inline std::string pcx_file(const Picture& p) { return e2e::gray_pcx_file(p); }

// A Print curve that lifts every value (0 prints as 30), written as the
// program's default Print curve file.
struct Curve {
    uint8_t c[256];
    Curve() {
        for (int v = 0; v < 256; ++v) c[v] = uint8_t(std::min(255, 30 + v * 3 / 4));
    }
    std::string file() const {
        std::string s;
        char hex[4];
        for (int v = 0; v < 256; ++v) {
            std::snprintf(hex, sizeof hex, "%02X", c[v]);
            s += hex;
            s += v % 16 == 15 ? "\n" : " ";
        }
        return s;
    }
};

// Menu item n of the menu shown by the keys, and the routes used by name.
using fixture::item;
inline const std::string YES = "answer yes\n";
// File > Load > Image > New and A.PCX, then a wait for the load.
inline const std::string LOAD =
    std::string(e2e::PAST_TITLE) + "menu File Load Image New\nchoose A.PCX\nwait\n";
// The Edit menu, and Dither/Halftone with its method n (from 1) there (the
// Edit menu comes back after it).
inline const std::string EDIT = "menu Edit\n";
inline std::string dither(int method) {
    const char* names[] = {"Burkes_Dither", "Halftone_1", "Halftone_2", "Halftone_3"};
    return std::string("menu Dither/Halftone ") + names[method - 1] + "\n" + YES;
}
inline std::string save_as(const std::string& name) {
    return "menu File Save Image Entire_Image\n" + YES + "type " + name + "\nkey Enter\nwait\n";
}
inline const std::string EXIT = "exit\n";
inline const std::string PREVIEW_ON = "menu Options Preview_Mode On\n";
// Options > Printer > Epson (1) or HP_LaserJet (2); Options > Printer_Res >
// the resolution n of the printer's line, by the keys.
inline std::string printer(int which) {
    return std::string("menu Options Printer ") + (which == 1 ? "Epson" : "HP_LaserJet") + "\n";
}
inline std::string resolution(int n) { return "menu Options Printer_Res\n" + item(n); }

// Store rows: the image from row 2, white rows below it; columns past the
// image white up to the row stride.
struct Rows {
    int stride = 0, rows = 0;  // rows counted from the image's first
    std::vector<int> v;
    int& at(int x, int y) { return v[size_t(y) * stride + x]; }
};

inline Rows densities(const Picture& p, int rows) {
    Rows r;
    r.stride = std::max(592, (p.width + 1) & ~1);
    r.rows = rows;
    r.v.assign(size_t(r.stride) * rows, 0);
    for (int y = 0; y < p.depth && y < rows; ++y)
        for (int x = 0; x < p.width; ++x) r.at(x, y) = p.density(x, y);
    return r;
}

// Burkes over the whole of rows (rows - 1 of them converted, the last only
// receiving error), image columns only: 0 or 255 per pixel.
inline Rows burkes(Rows a, int width, const Curve& curve) {
    Rows out = a;
    auto add = [&](int x, int y, int share) {
        if (x < 0 || x >= width || y >= a.rows) return;
        a.at(x, y) = std::clamp(a.at(x, y) + share, 0, 255);
    };
    for (int y = 0; y + 1 < a.rows; ++y)
        for (int x = 0; x < width; ++x) {
            const int v = curve.c[a.at(x, y)];
            const int err = v > 128 ? v - 255 : v;
            out.at(x, y) = v > 128 ? 255 : 0;
            const int m = std::abs(err), sign = err < 0 ? -1 : 1;
            add(x + 1, y, sign * (m / 4));
            add(x + 2, y, sign * (m / 8));
            add(x - 2, y + 1, sign * (m / 16));
            add(x - 1, y + 1, sign * (m / 8));
            add(x, y + 1, sign * (m / 4));
            add(x + 1, y + 1, sign * (m / 8));
            add(x + 2, y + 1, sign * (m / 16));
        }
    return out;
}

// The screens as tabled; cell row by store row (the image starts at 2).
inline const int SCREEN_1[6][6] = {{14, 8, 16, 31, 21, 29}, {6, 0, 2, 18, 31, 22},
                                   {12, 4, 10, 26, 25, 31}, {30, 20, 28, 15, 9, 17},
                                   {19, 31, 23, 7, 1, 3},   {27, 24, 31, 13, 5, 11}};
inline const int SCREEN_2[6][6] = {{29, 18, 12, 19, 30, 31}, {17, 7, 4, 8, 20, 28},
                                   {11, 3, 0, 1, 9, 27},     {16, 6, 2, 5, 13, 26},
                                   {25, 15, 10, 14, 21, 31}, {31, 24, 23, 22, 31, 31}};
inline const int SCREEN_3[4][4] = {{0, 6, 9, 15}, {11, 13, 2, 4}, {7, 1, 14, 8}, {12, 10, 5, 3}};

inline Rows halftone(Rows a, int width, int screen, const Curve& curve) {
    for (int y = 0; y < a.rows; ++y)
        for (int x = 0; x < width; ++x) {
            const int v = curve.c[a.at(x, y)];
            const int r = (y + 2);
            const bool black = screen == 1   ? (v >> 3) > SCREEN_1[r % 6][x % 6]
                               : screen == 2 ? (v >> 3) > SCREEN_2[r % 6][x % 6]
                                             : (v >> 4) > SCREEN_3[r % 4][x % 4];
            a.at(x, y) = black ? 255 : 0;
        }
    return a;
}

// The result of method (2 Burkes, 3..5 the screens) over rows.
inline Rows converted(const Rows& a, int width, int method, const Curve& curve) {
    if (method == 2) return burkes(a, width, curve);
    return halftone(a, width, method - 2, curve);
}

}  // namespace bw
