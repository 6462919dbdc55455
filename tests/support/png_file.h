// Reads the PNG files the program writes (screenshots and printed pages)
// through libpng, one byte per pixel whatever the file's bit depth.
#pragma once

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace fixture {

struct PngImage {
    int width = 0, height = 0;
    int bit_depth = 0, color_type = 0;
    std::vector<uint8_t> pixels;      // one byte per pixel, rows top to bottom
    std::vector<png_color> palette;   // empty unless the file has one
    bool has_resolution = false;      // a pHYs chunk
    png_uint_32 resolution_x = 0, resolution_y = 0;
    int resolution_unit = 0;
    int at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// False when the file cannot be opened or is not a PNG libpng can read.
inline bool read_png(const std::string& path, PngImage& image) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    image.width = int(png_get_image_width(png, info));
    image.height = int(png_get_image_height(png, info));
    image.bit_depth = png_get_bit_depth(png, info);
    image.color_type = png_get_color_type(png, info);
    image.has_resolution = png_get_pHYs(png, info, &image.resolution_x, &image.resolution_y,
                                        &image.resolution_unit) != 0;
    png_colorp pal = nullptr;
    int n = 0;
    image.palette.clear();
    if (png_get_PLTE(png, info, &pal, &n)) image.palette.assign(pal, pal + n);
    // One byte per pixel for the 1-bit pages and the 8-bit screenshots alike.
    if (image.bit_depth < 8) png_set_packing(png);
    if (image.color_type != PNG_COLOR_TYPE_PALETTE && image.color_type != PNG_COLOR_TYPE_GRAY)
        longjmp(png_jmpbuf(png), 1);
    if (image.bit_depth > 8) longjmp(png_jmpbuf(png), 1);
    image.pixels.assign(size_t(image.width) * size_t(image.height), 0);
    std::vector<png_bytep> rows(size_t(image.height));
    for (int y = 0; y < image.height; ++y)
        rows[size_t(y)] = image.pixels.data() + size_t(y) * size_t(image.width);
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return true;
}

}  // namespace fixture
