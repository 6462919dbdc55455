// PNG files without a compression library: the image data goes into stored
// (uncompressed) deflate blocks, which every PNG reader takes. The web page
// has no libpng; its screenshots and print previews are written this way.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

namespace platform {

struct StoredPngHeader {
    uint32_t width = 0, height = 0;
    uint8_t bit_depth = 8;
    uint8_t colour_type = 0;  // 0 gray, 3 palette
    const uint8_t* palette = nullptr;  // red, green, blue per entry (colour type 3)
    int palette_entries = 0;
    uint32_t dots_per_metre_x = 0, dots_per_metre_y = 0;  // 0: no pHYs chunk
};

// Writes the header chunks, then each row (packed as PNG stores it, without
// the filter byte) by add_row, then finish. Every call returns false once a
// write failed; a row of the wrong length fails too.
struct StoredPngWriter {
    std::FILE* file = nullptr;
    size_t row_bytes = 0;
    uint32_t rows_left = 0;
    uint32_t adler_a = 1, adler_b = 0;
    std::vector<uint8_t> block;  // the deflate block being filled
    bool ok = true;
};

bool stored_png_begin(StoredPngWriter& writer, std::FILE* file, const StoredPngHeader& header);
bool stored_png_add_row(StoredPngWriter& writer, const uint8_t* row, size_t bytes);
bool stored_png_finish(StoredPngWriter& writer);

}  // namespace platform
