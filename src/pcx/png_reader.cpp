// libpng does the decoding and the unpacking to 8 bits a sample; the rows
// then become densities here. libpng reports errors by a long jump, so the
// part that can jump holds no object with a destructor: everything it uses
// lives in one record owned by the caller.
#include "pcx/png_reader.h"

#if QUILLORA_LIBPNG
#include <png.h>
#endif

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/errors.h"
#include "core/state.h"
#include "pcx/gray_level.h"
#include "pcx/image_rows.h"
#if !QUILLORA_LIBPNG
#include "platform/web.h"
#endif

#if QUILLORA_LIBPNG
namespace {

struct PngRead {
    std::FILE* file = nullptr;
    uint8_t* buffer = nullptr;
    uint32_t first_row = 0;
    int mode = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    ImageRows rows;
    uint16_t result = 0;
    uint8_t palette_density[256];
    std::vector<uint8_t>* pixels = nullptr;         // one row
    std::unique_ptr<uint8_t[]>* held = nullptr;    // every row kept when interlaced
};

void on_error(png_structp png, png_const_charp message) {
    set_load_reason("%s", message);
    std::longjmp(png_jmpbuf(png), 1);
}

void on_warning(png_structp, png_const_charp) {}

// One row of unpacked samples (1 per pixel, or 3 for colour) into densities.
void to_density(const PngRead& r, const uint8_t* samples, int channels, bool palette) {
    const uint32_t width = r.rows.width;
    uint8_t* out = r.rows.buffer;
    if (channels == 3) {
        interleaved_to_density(samples, 3, out, width);
    } else if (palette) {
        for (uint32_t x = 0; x < width; ++x) out[x] = r.palette_density[samples[x]];
    } else {
        for (uint32_t x = 0; x < width; ++x) out[x] = static_cast<uint8_t>(255 - samples[x]);
    }
}

// Room for the kept rows and a scratch row, or nullptr when there is none.
// A sink keeps every row of an interlaced image, which may be more than the
// machine has. The memory is not cleared: a page is taken only when the
// decoder first writes to it, so that a short file claiming a huge image
// costs little, and every pixel is written by one of the passes before it
// is read.
uint8_t* hold_rows(std::unique_ptr<uint8_t[]>& held, uint32_t kept, size_t row_bytes) {
    if (row_bytes != 0 && size_t(kept) + 1 > SIZE_MAX / row_bytes) return nullptr;
    held.reset(new (std::nothrow) uint8_t[(size_t(kept) + 1) * row_bytes]);
    return held.get();
}

// The part that may jump back: header, transforms, rows.
uint16_t decode(PngRead& r) {
    if (setjmp(png_jmpbuf(r.png))) return ERR_READING_FILE;
    png_init_io(r.png, r.file);
    png_read_info(r.png, r.info);
    const png_uint_32 width = png_get_image_width(r.png, r.info);
    const png_uint_32 height = png_get_image_height(r.png, r.info);
    const int bit_depth = png_get_bit_depth(r.png, r.info);
    const int colour = png_get_color_type(r.png, r.info);
    if (const uint16_t refused = check_image_size(width, height)) return refused;
    const bool palette = colour == PNG_COLOR_TYPE_PALETTE;
    if (bit_depth == 16) png_set_strip_16(r.png);  // the high byte of each sample
    if (colour == PNG_COLOR_TYPE_GRAY && bit_depth < 8) png_set_expand_gray_1_2_4_to_8(r.png);
    if (palette && bit_depth < 8) png_set_packing(r.png);
    if (colour & PNG_COLOR_MASK_ALPHA) png_set_strip_alpha(r.png);
    const int passes = png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    const int channels = png_get_channels(r.png, r.info);
    const size_t row_bytes = png_get_rowbytes(r.png, r.info);
    if ((channels != 1 && channels != 3) || row_bytes < size_t(width) * size_t(channels)) {
        set_load_reason("unexpected sample layout");
        return ERR_READING_FILE;
    }
    if (palette) {
        png_colorp entries = nullptr;
        int count = 0;
        png_get_PLTE(r.png, r.info, &entries, &count);
        // Indices past the palette's end are black.
        std::memset(r.palette_density, 255, sizeof r.palette_density);
        for (int k = 0; k < count && k < 256; ++k)
            r.palette_density[k] =
                static_cast<uint8_t>(255 - gray_level(entries[k].red, entries[k].green, entries[k].blue));
    }

    if (uint16_t code = begin_image(r.rows, r.buffer, width, height, r.first_row, r.mode)) return code;
    if (passes == 1) {
        r.pixels->resize(row_bytes);
        for (png_uint_32 y = 0; y < height; ++y) {
            if (image_room(r.rows) == 0) return put_image_row(r.rows);
            png_read_row(r.png, r.pixels->data(), nullptr);
            to_density(r, r.pixels->data(), channels, palette);
            if (uint16_t code = put_image_row(r.rows)) return code;
        }
    } else {
        // Every pass adds pixels to every row: the rows the store can take
        // are kept whole until the last pass; the others pass through one
        // scratch row.
        const uint32_t kept = height < image_room(r.rows) ? height : image_room(r.rows);
        uint8_t* const rows = hold_rows(*r.held, kept, row_bytes);
        if (!rows) {
            set_load_reason("an interlaced image of %u x %u pixels is held whole, and there is no memory for it",
                            unsigned(width), unsigned(height));
            return ERR_MEMORY_FOR_IMAGE;
        }
        uint8_t* scratch = rows + size_t(kept) * row_bytes;
        for (int pass = 0; pass < passes; ++pass)
            for (png_uint_32 y = 0; y < height; ++y)
                png_read_row(r.png, y < kept ? rows + size_t(y) * row_bytes : scratch, nullptr);
        for (png_uint_32 y = 0; y < height; ++y) {
            if (y >= kept) return put_image_row(r.rows);
            to_density(r, rows + size_t(y) * row_bytes, channels, palette);
            if (uint16_t code = put_image_row(r.rows)) return code;
        }
    }
    png_read_end(r.png, nullptr);
    end_image(r.rows);
    return 0;
}

}  // namespace

bool is_png(const uint8_t* start, size_t size) { return size >= 8 && png_sig_cmp(start, 0, 8) == 0; }

uint16_t read_png(std::FILE* file, uint8_t* buffer, uint32_t first_row, int mode) {
    std::vector<uint8_t> pixels;
    std::unique_ptr<uint8_t[]> held;
    PngRead r;
    r.file = file;
    r.buffer = buffer;
    r.first_row = first_row;
    r.mode = mode;
    r.pixels = &pixels;
    r.held = &held;
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
    if (!r.png) return ERR_READING_FILE;
    r.info = png_create_info_struct(r.png);
    uint16_t result = ERR_READING_FILE;
    if (r.info) {
        // Bounds for what a hostile file can make the library allocate.
        png_set_user_limits(r.png, 0x7FFFFFFF, 0x7FFFFFFF);
        png_set_chunk_malloc_max(r.png, 8u << 20);
        result = decode(r);
    }
    png_destroy_read_struct(&r.png, r.info ? &r.info : nullptr, nullptr);
    return result;
}
#else
// The web page has no libpng: the browser decodes the file, and its colours
// become densities through the same brightness as every other reader's.

bool is_png(const uint8_t* start, size_t size) {
    static const uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return size >= 8 && std::memcmp(start, SIGNATURE, 8) == 0;
}

namespace {

// Bounds on what a hostile file can make the browser decode.
constexpr size_t MAX_FILE_BYTES = size_t(256) << 20;
constexpr uint64_t MAX_DECODED_BYTES = uint64_t(1) << 30;

uint32_t big_endian(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

}  // namespace

uint16_t read_png(std::FILE* file, uint8_t* buffer, uint32_t first_row, int mode) {
    std::vector<uint8_t> bytes;
    uint8_t block[65536];
    for (size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) {
        if (bytes.size() + got > MAX_FILE_BYTES) {
            set_load_reason("larger than %zu MB", MAX_FILE_BYTES >> 20);
            return ERR_READING_FILE;
        }
        bytes.insert(bytes.end(), block, block + got);
    }
    // The header's size decides before anything is decoded.
    if (bytes.size() < 24 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) {
        set_load_reason("no PNG header");
        return ERR_READING_FILE;
    }
    const uint32_t width = big_endian(bytes.data() + 16), height = big_endian(bytes.data() + 20);
    if (const uint16_t refused = check_image_size(width, height)) return refused;
    if (width == 0 || height == 0 || uint64_t(width) * height * 4 > MAX_DECODED_BYTES) {
        set_load_reason("%u x %u pixels cannot be decoded here", unsigned(width), unsigned(height));
        return ERR_READING_FILE;
    }
    uint32_t got_width = 0, got_height = 0;
    std::vector<uint8_t> rgba;
    if (!platform::web_decode_picture(bytes.data(), bytes.size(), got_width, got_height, rgba) ||
        got_width != width || got_height != height || rgba.size() != size_t(width) * height * 4) {
        set_load_reason("the browser cannot decode it");
        return ERR_READING_FILE;
    }
    ImageRows rows;
    if (uint16_t code = begin_image(rows, buffer, width, height, first_row, mode)) return code;
    for (uint32_t y = 0; y < height; ++y) {
        if (image_room(rows) == 0) return put_image_row(rows);
        // Alpha is ignored: every fourth byte is skipped.
        interleaved_to_density(rgba.data() + size_t(y) * width * 4, 4, rows.buffer, width);
        if (uint16_t code = put_image_row(rows)) return code;
    }
    end_image(rows);
    return 0;
}
#endif
