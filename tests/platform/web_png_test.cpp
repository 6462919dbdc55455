// The stored-deflate PNG writer, read back by libpng: every picture it
// writes must decode to the same pixels and resolution.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <vector>

#include "platform/web_png.h"

namespace {

// Stays false unless libpng reached the end of the picture without an error.
struct Decoded {
    bool ok = false;
    png_uint_32 width = 0, height = 0;
    int bit_depth = 0, colour_type = 0;
    png_uint_32 res_x = 0, res_y = 0;
    std::vector<std::vector<uint8_t>> rows;  // one byte a pixel
};

// Reads the picture from the stream the writer has just filled, hence the rewind first. A file
// that libpng rejects gives a Decoded with ok false.
Decoded read_back(std::FILE* f) {
    Decoded d;
    std::rewind(f);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here with a nonzero result. A new Decoded is
    // returned then, because locals changed since setjmp no longer have dependable values.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Decoded{};
    }
    png_init_io(png, f);
    png_read_info(png, info);
    int unit = 0;
    // Without a resolution chunk both fields keep their 0, which the comparison in the test then
    // catches.
    png_get_pHYs(png, info, &d.res_x, &d.res_y, &unit);
    png_get_IHDR(png, info, &d.width, &d.height, &d.bit_depth, &d.colour_type, nullptr, nullptr, nullptr);
    // Spreads the one-bit pixels to a byte each, with values still 0 and 1. It has to be asked for
    // before png_read_update_info, since only then does png_get_rowbytes give the length of the
    // spread rows.
    if (d.bit_depth < 8) png_set_packing(png);
    png_read_update_info(png, info);
    d.rows.assign(d.height, std::vector<uint8_t>(png_get_rowbytes(png, info)));
    for (auto& r : d.rows) png_read_row(png, r.data(), nullptr);
    // Reads on to the end chunk, so damage behind the last row is noticed as well.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    d.ok = true;
    return d;
}

struct Case {
    const char* name;
    uint32_t width, height;
    uint8_t bit_depth, colour_type;
};

// Sizes on both sides of a stored block's 65535 bytes, a width that leaves
// bits over in the last byte, and the two kinds of picture written.
const Case CASES[] = {
    {"one pixel", 1, 1, 8, 3},
    {"screen", 640, 480, 8, 3},        // 307 680 bytes: several blocks
    {"block edge", 65534, 1, 8, 0},    // the row and its filter byte fill one block exactly
    {"one bit, ragged", 1001, 300, 1, 0},
};

TEST(StoredPng, WritesWhatLibpngReadsBack) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        std::FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        uint8_t palette[16 * 3];
        for (int i = 0; i < 48; ++i) palette[i] = uint8_t(i * 5);
        platform::StoredPngHeader h;
        h.width = c.width;
        h.height = c.height;
        h.bit_depth = c.bit_depth;
        h.colour_type = c.colour_type;
        h.palette = palette;
        h.palette_entries = 16;
        // Two different values, so that a swap of x and y would show.
        h.dots_per_metre_x = 11811;
        h.dots_per_metre_y = 2835;
        platform::StoredPngWriter w;
        ASSERT_TRUE(platform::stored_png_begin(w, f, h));
        // Rounded up to whole bytes: 1001 one-bit pixels need (1001 + 7) / 8 = 126, the last byte
        // holding a single pixel.
        const size_t row_bytes = (size_t(c.width) * c.bit_depth + 7) / 8;
        std::vector<std::vector<uint8_t>> expected(c.height, std::vector<uint8_t>(c.width));
        for (uint32_t y = 0; y < c.height; ++y) {
            std::vector<uint8_t> packed(row_bytes, 0);
            for (uint32_t x = 0; x < c.width; ++x) {
                // Palette pictures stay within the 16 entries, gray ones within the bit depth.
                // Pixel 1 of row 1 is 7 + 3 = 10, which stays 10 with the palette and becomes 0
                // with one bit.
                uint8_t v = uint8_t((x * 7 + y * 3) % (c.colour_type == 3 ? 16 : (1u << c.bit_depth)));
                expected[y][x] = v;
                // With one bit a pixel, the leftmost pixel takes the highest bit: pixel 9 goes to
                // byte 1, shifted by 6.
                if (c.bit_depth == 8) packed[x] = v;
                else packed[x / 8] = uint8_t(packed[x / 8] | v << (7 - x % 8));
            }
            ASSERT_TRUE(platform::stored_png_add_row(w, packed.data(), packed.size()));
        }
        ASSERT_TRUE(platform::stored_png_finish(w));
        const Decoded d = read_back(f);
        std::fclose(f);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.width, c.width);
        EXPECT_EQ(d.height, c.height);
        EXPECT_EQ(d.bit_depth, c.bit_depth);
        EXPECT_EQ(d.colour_type, c.colour_type);
        EXPECT_EQ(d.res_x, 11811u);
        EXPECT_EQ(d.res_y, 2835u);
        for (uint32_t y = 0; y < c.height; ++y)
            for (uint32_t x = 0; x < c.width; ++x)
                ASSERT_EQ(d.rows[y][x], expected[y][x]) << x << "," << y;
    }
}

// The bit depth is left at its default, where ten pixels make a row of ten bytes.
TEST(StoredPng, RefusesRowsOfTheWrongLengthOrCount) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    platform::StoredPngHeader h;
    h.width = 10;
    h.height = 2;
    platform::StoredPngWriter w;
    ASSERT_TRUE(platform::stored_png_begin(w, f, h));
    // As long as the longest row passed below, so even the refused call names bytes that exist.
    const uint8_t row[11] = {};
    EXPECT_FALSE(platform::stored_png_add_row(w, row, 11));
    // Beginning again on the same writer starts afresh after the refused row.
    ASSERT_TRUE(platform::stored_png_begin(w, f, h));
    EXPECT_TRUE(platform::stored_png_add_row(w, row, 10));
    EXPECT_FALSE(platform::stored_png_finish(w));  // one row short
    std::fclose(f);
}

}  // namespace
