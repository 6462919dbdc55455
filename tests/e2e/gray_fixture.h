// Shared by the end-to-end tests of the editing commands: a small gray
// picture written as a PCX file independently of the program's writer, the
// decoding of the files the program saves, curve files, and the menu paths.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/gray_pcx.h"
#include "support/menu_keys.h"

namespace grayfix {

using e2e::Picture;
using e2e::picture;
using e2e::read_pcx;
using fixture::item;
using fixture::menu_path;

// Lines padded to an even length, as the format asks.
inline std::string pcx_file(const Picture& p) { return e2e::gray_pcx_file(p, true); }

// The picture whose densities are the function's values.
template <class F>
Picture from_densities(int w, int d, F f) {
    return picture(w, d, [&](int x, int y) { return 255 - (f(x, y) & 255); });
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

// File > Load > Image > New and IMAGE.PCX from the list, then a wait for
// the layout redraw that moves the pointer.
inline const std::string LOAD_ONLY_IMAGE = "menu File Load Image New\nchoose IMAGE.PCX\nwait\n";
// Edit > Data.
inline const std::string DATA = "menu Edit Data\n";
// The area question answered with Entire_Image and Yes.
inline const std::string ENTIRE = "menu Entire_Image\nanswer yes\n";
// File > Save > Image > Entire_Image, Yes, the name, and a wait for the save.
inline std::string save_image(const std::string& base) {
    return "menu File Save Image\n" + ENTIRE + "type " + base + "\nkey Enter\nwait\n";
}
// Options > Preview_Mode > On.
inline const std::string PREVIEW_ON = "menu Options Preview_Mode On\nwait\n";
// The window: image pixel (x, y) is at (24 + x, 68 + y) in the source pane,
// and at (322 + x, 68 + y) in the result pane of preview mode.
constexpr int WINDOW_X = 24, WINDOW_Y = 68, RESULT_PANE_X = 322;

}  // namespace grayfix
