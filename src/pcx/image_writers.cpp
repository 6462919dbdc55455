/*
 * Writes one gray image at a time from rows of ink densities; the image in progress is a single
 * file-level object, so a new begin drops an unfinished one. Beginning writes the header, each row
 * is passed to the chosen format's writer, and the end writes what that format needs last. The ok
 * flag ties the steps together: after a failure further rows are refused and the end reports
 * false.
 */
#include "pcx/image_writers.h"

#if QUILLORA_LIBPNG
#include <png.h>
#endif

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "pcx/pcx_writer.h"
#include "platform/web_png.h"

namespace {

struct GrayImage {
    GrayFormat format = GrayFormat::PGM;
    std::FILE* file = nullptr;
    uint32_t width = 0;
    std::vector<uint8_t> gray;  // the row as gray levels
    // True from a successful begin until a write fails or the image is released.
    bool ok = false;
#if QUILLORA_LIBPNG
    png_structp png = nullptr;
    png_infop info = nullptr;
#else
    platform::StoredPngWriter png_writer;
#endif
};

GrayImage image;

void to_gray(const uint8_t* densities) {
    // Density 0 becomes 255 and 200 becomes 55. The buffer must already hold width bytes, which
    // begin_gray_image sees to.
    uint8_t* out = image.gray.data();
    for (uint32_t x = 0; x < image.width; ++x) out[x] = static_cast<uint8_t>(255 - densities[x]);
}

#if QUILLORA_LIBPNG
// libpng does not allow its error handler to return, so this jumps to the setjmp of the wrapper
// now running, which returns false.
void on_png_error(png_structp png, png_const_charp) { std::longjmp(png_jmpbuf(png), 1); }

// Without a handler libpng would print its warnings itself.
void on_png_warning(png_structp, png_const_charp) {}

// The calls libpng may jump out of hold no object with a destructor.
bool png_start(uint32_t width, uint32_t depth) {
    if (setjmp(png_jmpbuf(image.png))) return false;
    png_init_io(image.png, image.file);
    // Any size a PNG can hold: the default limits are a reader's.
    png_set_user_limits(image.png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_set_IHDR(image.png, image.info, width, depth, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(image.png, image.info);
    return true;
}

bool png_row() {
    // Set again for each row: the target left by png_start belongs to a call that has returned,
    // and jumping there is undefined.
    if (setjmp(png_jmpbuf(image.png))) return false;
    png_write_row(image.png, image.gray.data());
    return true;
}

bool png_finish() {
    if (setjmp(png_jmpbuf(image.png))) return false;
    png_write_end(image.png, nullptr);
    return true;
}

bool begin_png(uint32_t width, uint32_t depth) {
    image.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_png_error, on_png_warning);
    if (image.png) image.info = png_create_info_struct(image.png);
    // Testing info alone covers both failures, since release_png left it null before this call.
    return image.info && png_start(width, depth);
}

void release_png() {
    if (image.png) png_destroy_write_struct(&image.png, image.info ? &image.info : nullptr);
    image.png = nullptr;
    image.info = nullptr;
}
#else
// Without libpng (the web page): the same picture in stored deflate blocks.
bool begin_png(uint32_t width, uint32_t depth) {
    platform::StoredPngHeader header;
    header.width = width;
    header.height = depth;
    image.png_writer = platform::StoredPngWriter{};
    return platform::stored_png_begin(image.png_writer, image.file, header);
}

bool png_row() { return platform::stored_png_add_row(image.png_writer, image.gray.data(), image.width); }

bool png_finish() { return platform::stored_png_finish(image.png_writer); }

void release_png() { image.png_writer = platform::StoredPngWriter{}; }
#endif

}  // namespace

bool begin_gray_image(GrayFormat format, std::FILE* file, uint32_t width, uint32_t depth) {
    // Must come first: it frees an unfinished image's libpng structures and clears the pointers
    // that begin_png relies on.
    abandon_gray_image();
    image.format = format;
    image.file = file;
    image.width = width;
    switch (format) {
        // PCX takes the densities as they are, so the gray buffer stays empty.
        case GrayFormat::PCX: image.ok = pcx_stream_begin(file, width, depth); break;
        case GrayFormat::PNG:
            image.gray.resize(width);
            image.ok = begin_png(width, depth);
            break;
        case GrayFormat::PGM:
            image.gray.resize(width);
            image.ok = std::fprintf(file, "P5\n%u %u\n255\n", unsigned(width), unsigned(depth)) > 0;
            break;
    }
    return image.ok;
}

bool put_gray_row(const uint8_t* densities) {
    if (!image.ok) return false;
    switch (image.format) {
        case GrayFormat::PCX: image.ok = pcx_stream_row(densities); break;
        case GrayFormat::PNG:
            to_gray(densities);
            image.ok = png_row();
            break;
        case GrayFormat::PGM:
            to_gray(densities);
            image.ok = std::fwrite(image.gray.data(), 1, image.width, image.file) == image.width;
            break;
    }
    return image.ok;
}

bool end_gray_image() {
    if (image.ok) {
        switch (image.format) {
            case GrayFormat::PCX: image.ok = pcx_stream_end(); break;
            case GrayFormat::PNG: image.ok = png_finish(); break;
            // PGM has nothing after its rows. Bytes may still wait in the stream's buffer, so a
            // late write error shows only when the caller flushes or closes the file.
            case GrayFormat::PGM: break;
        }
    }
    // Saved first, because abandon_gray_image clears the flag.
    const bool ok = image.ok;
    abandon_gray_image();
    return ok;
}

void abandon_gray_image() {
    pcx_stream_abandon();
    release_png();
    // Swapping with an empty vector gives the memory back; clear would keep it allocated.
    std::vector<uint8_t>().swap(image.gray);
    image.file = nullptr;
    image.ok = false;
}
