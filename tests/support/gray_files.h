// Gray pictures (support/gray_pcx.h) as the other files the program reads:
// a raw PGM and an 8-bit PNG, written without the program's own writers.
#pragma once

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/gray_pcx.h"

namespace e2e {

inline std::string gray_pgm(const Picture& p) {
    std::string s = "P5\n" + std::to_string(p.width) + " " + std::to_string(p.depth) + "\n255\n";
    s.append(p.gray.begin(), p.gray.end());
    return s;
}

// An 8-bit PNG of the picture's bytes: gray levels, or indices into a
// palette of 256 entries (entry k is (k, 255 - k, k / 2)); Adam7 when asked.
inline std::string gray_png(const Picture& p, bool palette = false, bool interlaced = false) {
    char* data = nullptr;
    size_t size = 0;
    std::FILE* f = open_memstream(&data, &size);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) return "";
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(p.width), png_uint_32(p.depth), 8,
                 palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_GRAY,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color entries[256];
    for (int k = 0; k < 256; ++k) entries[k] = png_color{uint8_t(k), uint8_t(255 - k), uint8_t(k / 2)};
    if (palette) png_set_PLTE(png, info, entries, 256);
    png_write_info(png, info);
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < p.depth; ++y)
            png_write_row(png, const_cast<png_bytep>(p.gray.data() + size_t(y) * size_t(p.width)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    std::string bytes(data, size);
    std::free(data);
    return bytes;
}

}  // namespace e2e
