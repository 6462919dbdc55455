// Screenshots: the screen array as an 8-bit palette-indexed PNG whose 16
// entries are the current palette scaled to 8 bits, so a reader gets back
// the palette index of every pixel. The mouse cursor is never in the array,
// so it is never in a screenshot; in text mode the last graphics screen is
// written.
#if QUILLORA_LIBPNG
#include <png.h>
#endif

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "platform/platform_state.h"
#include "platform/web_png.h"

namespace platform {

using detail::state;

namespace {

// Why the last screenshot could not be written.
std::string failure;

}  // namespace

#if QUILLORA_LIBPNG
bool write_screenshot(const std::string& path) {
    failure = "cannot encode the picture";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        failure = std::strerror(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, SCREEN_WIDTH, SCREEN_HEIGHT, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[COLOUR_COUNT];
    for (int i = 0; i < COLOUR_COUNT; ++i) {
        colours[i].red = png_byte((state.palette[i][0] * 255 + 31) / 63);
        colours[i].green = png_byte((state.palette[i][1] * 255 + 31) / 63);
        colours[i].blue = png_byte((state.palette[i][2] * 255 + 31) / 63);
    }
    png_set_PLTE(png, info, colours, COLOUR_COUNT);
    png_write_info(png, info);
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        png_write_row(png, const_cast<png_bytep>(state.screen + y * SCREEN_WIDTH));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    const bool written = !std::ferror(f);
    if (std::fclose(f) == 0 && written) return true;
    failure = std::strerror(errno ? errno : EIO);
    return false;
}
#else
// Without libpng (the web page) the same picture in stored deflate blocks.
bool write_screenshot(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        failure = std::strerror(errno);
        return false;
    }
    uint8_t colours[COLOUR_COUNT * 3];
    for (int i = 0; i < COLOUR_COUNT * 3; ++i) colours[i] = uint8_t((state.palette[i / 3][i % 3] * 255 + 31) / 63);
    StoredPngHeader header;
    header.width = SCREEN_WIDTH;
    header.height = SCREEN_HEIGHT;
    header.colour_type = 3;
    header.palette = colours;
    header.palette_entries = COLOUR_COUNT;
    StoredPngWriter writer;
    bool written = stored_png_begin(writer, f, header);
    for (int y = 0; y < SCREEN_HEIGHT && written; ++y)
        written = stored_png_add_row(writer, state.screen + y * SCREEN_WIDTH, SCREEN_WIDTH);
    written = stored_png_finish(writer) && written && !std::ferror(f);
    if (std::fclose(f) == 0 && written) return true;
    failure = std::strerror(errno ? errno : EIO);
    return false;
}
#endif

namespace detail {

bool save_screenshot(const std::string& path, const std::string& what) {
    if (write_screenshot(path)) return true;
    std::fprintf(stderr, "quillora: %s: cannot write the screenshot %s: %s\n", what.c_str(),
                 path.c_str(), failure.c_str());
    return false;
}

std::string script_place(int line) {
    const std::string& script = state.options.script_path;
    return (script.empty() ? std::string("script line ") : script + ":") + std::to_string(line);
}

}  // namespace detail

}  // namespace platform
