// Reading the headless screen back in tests: palette indices of a row, and
// whether a text stands at a cell position (drawn again, nothing changes).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace probe {

inline int pixel(int x, int y) {
    return platform::screen_pixels()[size_t(y) * platform::SCREEN_WIDTH + x];
}

// The cells (8 x 16 pixels each) of a text of n characters at (row, column).
inline std::vector<uint8_t> cells(int row, int column, size_t n) {
    std::vector<uint8_t> out;
    const int x0 = 8 * (column - 1), y0 = 16 * (row - 1);
    for (int y = y0; y < y0 + 16; ++y)
        for (int x = x0; x < x0 + int(8 * n) && x < platform::SCREEN_WIDTH; ++x)
            out.push_back(uint8_t(pixel(x, y)));
    return out;
}

// True when the text in the colour already stands at (row, column): writing
// it there again changes no pixel.
inline bool text_at(int row, int column, const std::string& text, int colour = 15) {
    std::vector<uint8_t> before = cells(row, column, text.size());
    platform::text(row, column, colour, text.c_str());
    return cells(row, column, text.size()) == before;
}

}  // namespace probe

namespace probe {

// True when a 640-wide picture (a screenshot's indices) shows the text at
// (row, column): the text is drawn on the live screen and the cells compared.
inline bool picture_has_text(const std::vector<uint8_t>& picture, int row, int column,
                             const std::string& text, int colour = 15) {
    platform::text(row, column, colour, text.c_str());
    const int x0 = 8 * (column - 1), y0 = 16 * (row - 1);
    for (int y = y0; y < y0 + 16; ++y)
        for (int x = x0; x < x0 + int(8 * text.size()) && x < platform::SCREEN_WIDTH; ++x)
            if (picture[size_t(y) * platform::SCREEN_WIDTH + x] != pixel(x, y)) return false;
    return true;
}

}  // namespace probe
