// PCX files for tests, built byte by byte without the program's writer, so
// that a fault in the writer cannot hide in the fixtures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fixture {

inline std::vector<uint8_t> gray_ramp() {
    std::vector<uint8_t> p(768);
    for (int k = 0; k < 768; ++k) p[size_t(k)] = uint8_t(k / 3);
    return p;
}

// What goes into a test file. rows hold the decoded bytes of each encoded
// row (bytes_per_line of them, padding included).
struct FileSpec {
    uint8_t manufacturer = 10;
    uint8_t version = 5;
    uint16_t x_min = 0, y_min = 0, x_max = 0, y_max = 0;
    uint16_t bytes_per_line = 0;
    std::vector<std::vector<uint8_t>> rows;
    std::vector<uint8_t> palette = gray_ramp();
    bool marker = true;
};

// Every byte below C0h as itself, every other as a run of one: a valid
// encoding that does not depend on the writer under test.
inline void encode_plainly(const std::vector<uint8_t>& row, std::string& out) {
    for (uint8_t b : row) {
        if (b >= 0xC0) out += char(0xC1);
        out += char(b);
    }
}

inline std::string header_bytes(const FileSpec& f) {
    std::string h(128, '\0');
    auto word = [&](int at, uint16_t v) {
        h[size_t(at)] = char(v & 0xFF);
        h[size_t(at) + 1] = char(v >> 8);
    };
    h[0] = char(f.manufacturer);
    h[1] = char(f.version);
    h[2] = 1;
    h[3] = 8;
    word(4, f.x_min);
    word(6, f.y_min);
    word(8, f.x_max);
    word(10, f.y_max);
    h[65] = 1;
    word(66, f.bytes_per_line);
    word(68, 1);
    return h;
}

inline std::string file_bytes(const FileSpec& f) {
    std::string s = header_bytes(f);
    for (const auto& r : f.rows) encode_plainly(r, s);
    s += char(f.marker ? 12 : 0);
    s.append(reinterpret_cast<const char*>(f.palette.data()), f.palette.size());
    return s;
}

// A w x d image with the gray-ramp palette whose pixel (x, y) is value(x, y);
// lines of bytes_per_line bytes (0: the width), padded with 0.
template <class F>
FileSpec gray_image(uint16_t w, uint16_t d, F value, uint16_t bytes_per_line = 0) {
    FileSpec f;
    f.x_max = uint16_t(w - 1);
    f.y_max = uint16_t(d - 1);
    f.bytes_per_line = bytes_per_line ? bytes_per_line : w;
    for (int y = 0; y < d; ++y) {
        std::vector<uint8_t> row(f.bytes_per_line, 0);
        for (int x = 0; x < w && x < f.bytes_per_line; ++x) row[size_t(x)] = uint8_t(value(x, y));
        f.rows.push_back(row);
    }
    return f;
}

// The file of gray_image: gray level value(x, y) at (x, y); even_lines pads
// each line to an even number of bytes, as the format asks (readers take
// lines of exactly the width too).
template <class F>
std::string gray_file(int w, int d, F value, bool even_lines = false) {
    const int line = even_lines ? (w + 1) & ~1 : w;
    return file_bytes(gray_image(uint16_t(w), uint16_t(d), value, uint16_t(line)));
}

}  // namespace fixture
