// Shared by the Position and Size end-to-end tests: fixture pictures written
// as PCX files, the saved file read back, and the keyboard paths through the
// menus.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace geometry_e2e {

// A picture as gray levels (the file's values); the store holds 255 - gray.
struct Picture {
    int width = 0, depth = 0;
    std::vector<uint8_t> gray;
    int at(int x, int y) const { return gray[size_t(y) * size_t(width) + size_t(x)]; }
    uint8_t& at(int x, int y) { return gray[size_t(y) * size_t(width) + size_t(x)]; }
    bool operator==(const Picture&) const = default;
};

inline Picture picture(int w, int d, const std::function<int(int, int)>& f) {
    Picture p{w, d, std::vector<uint8_t>(size_t(w) * size_t(d))};
    for (int y = 0; y < d; ++y)
        for (int x = 0; x < w; ++x) p.at(x, y) = uint8_t(f(x, y));
    return p;
}

// Every byte escaped as a run of one, with a gray-ramp palette, so the file
// does not depend on the program's writer.
inline std::string pcx_file(const Picture& p) {
    const int line = (p.width + 1) & ~1;
    std::string s(128, '\0');
    auto word = [&](int at, int v) {
        s[size_t(at)] = char(v & 0xFF);
        s[size_t(at) + 1] = char(v >> 8);
    };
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

// Decodes a file the program wrote (run-length encoded, gray palette).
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
            if ((c & 0xC0) == 0xC0) n = c & 0x3F, c = uint8_t(s[at++]);
            for (int k = 0; k < n; ++k, ++x)
                if (x < p.width) p.gray.push_back(c);
        }
        if (x != line) return false;
    }
    return at == s.size() - 769 && s[at] == 12;
}

// Menu item n from the first: n times Right, then Enter.
inline std::string pick(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "key Right\n";
    return s + "key Enter\n";
}

// File > Load > Image > New, the only PCX file of the folder.
inline const std::string LOAD = pick(1) + pick(1) + pick(1) + pick(1) + "key Down\nkey Enter\n" +
                                "idle 10\n";
inline const std::string YES = pick(1);
inline const std::string BACK = "key Esc\n";
inline const std::string ENTIRE = pick(1);
inline const std::string SELECT = pick(2);
// Edit > Position and Edit > Size, from the main menu.
inline const std::string POSITION = pick(3) + pick(4);
inline const std::string SIZE = pick(3) + pick(3);
// Options > Preview_Mode > On, from the main menu.
inline const std::string PREVIEW_ON = pick(5) + pick(2) + pick(1) + "idle 10\n";

// A long operation polls the keyboard between rows: the script waits at
// least that many polls before its next line, which would otherwise reach
// the operation (a key as an Esc, a click lost) instead of the menu after it.
inline std::string wait_rows(int rows) { return "idle " + std::to_string(2 * rows + 200) + "\n"; }

// File > Save > Image > Entire_Image, Yes, the name. From the main menu.
inline std::string save_as(const std::string& name) {
    return pick(1) + pick(2) + pick(1) + ENTIRE + YES + "type " + name + "\nkey Enter\nidle 5\n";
}

// A window position over image pixel (x, y) with the view at the top left.
constexpr int WINDOW_X = 24, WINDOW_Y = 68;
inline std::string at(int x, int y) {
    return std::to_string(WINDOW_X + x) + " " + std::to_string(WINDOW_Y + y);
}
// Drags a rectangle over image pixels (x1, y1) .. (x2, y2) and accepts it.
inline std::string drag_area(int x1, int y1, int x2, int y2) {
    return "drag " + at(x1, y1) + " " + at(x2, y2) + "\nclick " + at(x2, y2) + " right\n";
}
// Moves the pointer (standing for a rectangle's bottom right corner, or
// the new size's corner) to image pixel (x, y) and accepts.
inline std::string corner_to(int x, int y) {
    return "idle 1\nmove " + at(x, y) + "\nidle 3\nclick " + at(x, y) + " right\n";
}

// Runs the script in a folder holding the picture as IN.PCX and returns the
// pictures saved under the names given.
struct Session {
    e2e::Folder folder;
    e2e::Result result;
    Picture saved(const std::string& name) const {
        Picture p;
        EXPECT_TRUE(read_pcx(folder.read(name + ".PCX"), p)) << name;
        return p;
    }
    e2e::Shot shot(const std::string& name) const {
        e2e::Shot s;
        EXPECT_TRUE(e2e::read_shot(folder / name, s)) << name;
        return s;
    }
};

inline void run(Session& r, const Picture& in, const std::string& script) {
    r.folder.write("IN.PCX", pcx_file(in));
    r.result = e2e::run(r.folder, std::string(e2e::PAST_TITLE) + LOAD + script);
    EXPECT_EQ(r.result.exit_code, 3) << r.result.stderr_text;
}

}  // namespace geometry_e2e
