#include "pcx/image_writers.h"

#if QUILLORA_LIBPNG
#include <png.h>
#endif

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "core/state.h"
#include "platform/platform.h"
#include "platform/web_png.h"
#include "store/layout.h"
#include "store/row_store.h"

namespace {

// One stored row as gray levels.
void gray_row(uint8_t* row, uint32_t width, uint32_t store_row) {
    store_read_row(row, store_layout.row_stride, store_row, 0);
    for (uint32_t x = 0; x < width; ++x) row[x] = static_cast<uint8_t>(255 - row[x]);
}

#if QUILLORA_LIBPNG
void on_png_error(png_structp png, png_const_charp) { std::longjmp(png_jmpbuf(png), 1); }

struct PngWrite {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::FILE* file = nullptr;
    uint8_t* row = nullptr;
    uint32_t width = 0, depth = 0;
    uint32_t first_row = 0;
};

// The part libpng may jump out of; it holds no object with a destructor.
bool encode(PngWrite& w) {
    if (setjmp(png_jmpbuf(w.png))) return false;
    png_init_io(w.png, w.file);
    png_set_IHDR(w.png, w.info, w.width, w.depth, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(w.png, w.info);
    for (uint32_t y = 0; y < w.depth; ++y) {
        gray_row(w.row, w.width, w.first_row + y);
        png_write_row(w.png, w.row);
    }
    png_write_end(w.png, nullptr);
    return true;
}

#endif

}  // namespace

#if QUILLORA_LIBPNG
bool write_gray_png(const char* name, uint32_t width, uint32_t first_row, uint32_t depth) {
    platform::ReplacementFile temp;
    if (!platform::begin_replacement(name, temp)) return false;
    std::vector<uint8_t> row(store_layout.row_stride);
    PngWrite w;
    w.file = temp.file;
    w.row = row.data();
    w.width = width;
    w.depth = depth;
    w.first_row = first_row;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_png_error, nullptr);
    if (w.png) w.info = png_create_info_struct(w.png);
    const bool written = w.info && encode(w);
    png_destroy_write_struct(&w.png, w.info ? &w.info : nullptr);
    if (!written) {
        platform::abandon_replacement(temp);
        return false;
    }
    return platform::commit_replacement(temp);
}
#else
// Without libpng (the web page): the same picture in stored deflate blocks.
bool write_gray_png(const char* name, uint32_t width, uint32_t first_row, uint32_t depth) {
    platform::ReplacementFile temp;
    if (!platform::begin_replacement(name, temp)) return false;
    std::vector<uint8_t> row(store_layout.row_stride);
    platform::StoredPngHeader header;
    header.width = width;
    header.height = depth;
    platform::StoredPngWriter writer;
    bool written = platform::stored_png_begin(writer, temp.file, header);
    for (uint32_t y = 0; y < depth && written; ++y) {
        gray_row(row.data(), width, first_row + y);
        written = platform::stored_png_add_row(writer, row.data(), width);
    }
    written = platform::stored_png_finish(writer) && written;
    if (!written) {
        platform::abandon_replacement(temp);
        return false;
    }
    return platform::commit_replacement(temp);
}
#endif

bool write_gray_pgm(const char* name, uint32_t width, uint32_t first_row, uint32_t depth) {
    platform::ReplacementFile temp;
    if (!platform::begin_replacement(name, temp)) return false;
    std::vector<uint8_t> row(store_layout.row_stride);
    bool written = std::fprintf(temp.file, "P5\n%u %u\n255\n", unsigned(width), unsigned(depth)) > 0;
    for (uint32_t y = 0; y < depth && written; ++y) {
        gray_row(row.data(), width, first_row + y);
        written = std::fwrite(row.data(), 1, width, temp.file) == width;
    }
    if (!written) {
        platform::abandon_replacement(temp);
        return false;
    }
    return platform::commit_replacement(temp);
}
