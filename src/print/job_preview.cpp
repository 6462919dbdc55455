// Decoding Epson bit-image and HP LaserJet raster streams into pages, and
// writing the pages as 1-bit PNG files.
#include "print/job_preview.h"

#if QUILLORA_LIBPNG
#include <png.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/platform.h"
#include "platform/web_png.h"
#include "print/streams.h"

namespace {

// A page larger than any job of this program by far; the caps keep a
// hostile stream from asking for unbounded memory.
constexpr uint32_t MAX_PAGE_WIDTH = 32768;
constexpr uint32_t MAX_PAGE_ROWS = 131072;
constexpr uint16_t EPSON_LINE_DPI = 72;  // 8 dot rows per 24/216 inch

struct Decoder {
    const uint8_t* bytes;
    size_t size;
    size_t at = 0;
    DecodedJob job;
    PrintedPage page;
    uint32_t x = 0, y = 0;  // Epson head position / HP next raster row
    bool raster = false;
    uint16_t hp_dpi = 75;
    bool page_started = false;  // any command since the last form feed

    bool fail(size_t offset, const std::string& what) {
        char text[64];
        std::snprintf(text, sizeof text, "offset %zu: ", offset);
        job.error = text + what;
        return false;
    }
    bool truncated(size_t start) {
        return fail(start, "the stream ends inside this command");
    }
    bool need(size_t start, size_t count) {
        return size - at >= count ? true : truncated(start);
    }

    // Every printing command fixes the page's printer and resolution; a
    // page never mixes them.
    bool claim(size_t start, int type, uint16_t dx, uint16_t dy) {
        if (page.printer_type == 0) {
            page.printer_type = type;
            page.dpi_x = dx;
            page.dpi_y = dy;
            return true;
        }
        if (page.printer_type != type)
            return fail(start, "Epson and LaserJet commands are mixed in one page");
        if (page.dpi_x != dx || page.dpi_y != dy)
            return fail(start, "the resolution changes inside a page");
        return true;
    }

    std::vector<uint8_t>& row(uint32_t r, uint32_t bytes_needed) {
        std::vector<uint8_t>& v = page.rows[r];
        if (v.size() < bytes_needed) v.resize(bytes_needed, 0);
        return v;
    }

    // Decimal digits up to the letter that ends a PCL parameter.
    bool number(size_t start, char letter, uint32_t& value) {
        value = 0;
        size_t digits = 0;
        while (at < size && bytes[at] >= '0' && bytes[at] <= '9') {
            if (++digits > 5) return fail(start, "a number of more than five digits");
            value = value * 10 + uint32_t(bytes[at++] - '0');
        }
        if (at >= size) return truncated(start);
        if (digits == 0 || bytes[at] != uint8_t(letter)) {
            char text[48];
            std::snprintf(text, sizeof text, "a command ending in '%c' was expected", letter);
            return fail(start, text);
        }
        ++at;
        return true;
    }

    bool epson_graphics(size_t start, int mode) {
        if (!need(start, 2)) return false;
        const uint32_t n = bytes[at] | uint32_t(bytes[at + 1]) << 8;
        at += 2;
        if (!need(start, n)) return false;
        if (!claim(start, PRINTER_EPSON, EPSON_DENSITIES[mode], EPSON_LINE_DPI)) return false;
        if (x + n > MAX_PAGE_WIDTH || y + BAND_ROWS > MAX_PAGE_ROWS)
            return fail(start, "the page grows too large");
        if (page.rows.size() < y + BAND_ROWS) page.rows.resize(y + BAND_ROWS);
        if (n) {
            const uint32_t bytes_needed = (x + n + 7) / 8;
            std::vector<uint8_t>* dot_rows[BAND_ROWS];
            for (int k = 0; k < BAND_ROWS; ++k) dot_rows[k] = &row(y + uint32_t(k), bytes_needed);
            for (uint32_t j = 0; j < n; ++j) {
                const uint8_t column = bytes[at + j];
                if (!column) continue;
                const uint32_t c = x + j;
                const uint8_t bit = uint8_t(0x80 >> (c % 8));
                for (int k = 0; k < BAND_ROWS; ++k)
                    if (column & (0x80 >> k)) (*dot_rows[k])[c / 8] |= bit;
            }
            if (x + n > page.width) page.width = x + n;
        }
        at += n;
        x += n;
        return true;
    }

    bool hp_row(size_t start, uint32_t n) {
        if (!need(start, n)) return false;
        if (!claim(start, PRINTER_HP, hp_dpi, hp_dpi)) return false;
        if (n * 8 > MAX_PAGE_WIDTH || y + 1 > MAX_PAGE_ROWS)
            return fail(start, "the page grows too large");
        if (page.rows.size() < y + 1) page.rows.resize(y + 1);
        std::vector<uint8_t>& r = row(y, n);
        for (uint32_t j = 0; j < n; ++j) r[j] |= bytes[at + j];
        if (n * 8 > page.width) page.width = n * 8;
        at += n;
        ++y;
        return true;
    }

    bool escape(size_t start) {
        if (!need(start, 1)) return false;
        const uint8_t c = bytes[at++];
        if (c == '@') return true;  // printer reset
        if (c == 'J') {
            if (!need(start, 1)) return false;
            const uint8_t n = bytes[at++];
            if (page.printer_type == PRINTER_HP)
                return fail(start, "Epson and LaserJet commands are mixed in one page");
            if (n % 3) return fail(start, "a paper advance that is not a whole dot row");
            y += n / 3u;
            if (y > MAX_PAGE_ROWS) return fail(start, "the page grows too large");
            return true;
        }
        if (c != '*') return fail(start, "an escape sequence this program does not write");
        if (!need(start, 1)) return false;
        const uint8_t kind = bytes[at++];
        for (int m = 0; m < EPSON_MODES; ++m)
            if (kind == EPSON_MODE_COMMANDS[m][2]) return epson_graphics(start, m);
        uint32_t value = 0;
        if (kind == 't') {
            if (!number(start, 'R', value)) return false;
            for (uint16_t d : HP_DENSITIES)
                if (value == d) {
                    hp_dpi = d;
                    return true;
                }
            return fail(start, "a raster resolution other than 75, 100, 150 or 300");
        }
        if (kind == 'r') {
            if (!need(start, 1)) return false;
            if (bytes[at] == 'B') {
                ++at;
                raster = false;
                return true;
            }
            if (!number(start, 'A', value)) return false;
            if (value > 1) return fail(start, "a raster start other than 0 or 1");
            raster = true;
            return true;
        }
        if (kind == 'b') {
            if (!number(start, 'W', value)) return false;
            if (!raster) return fail(start, "raster data outside raster graphics");
            return hp_row(start, value);
        }
        return fail(start, "an escape sequence this program does not write");
    }

    void end_page() {
        if (page.width > 0) job.pages.push_back(std::move(page));
        page = PrintedPage{};
        x = y = 0;
        raster = false;
        page_started = false;
    }

    void run() {
        while (at < size) {
            const size_t start = at;
            const uint8_t c = bytes[at++];
            if (c == 0x1B) {
                // Every job of this program ends with a form feed: a stream
                // that stops after any command was cut short.
                page_started = true;
                if (!escape(start)) return;
            } else if (c == 0x0D) {
                x = 0;
            } else if (c == 0x0C) {
                end_page();
            } else {
                char text[48];
                std::snprintf(text, sizeof text, "unexpected byte 0x%02X", c);
                fail(start, text);
                return;
            }
        }
        if (page_started) fail(size, "the stream ends before the page's form feed");
    }
};

#if QUILLORA_LIBPNG
void png_error_exit(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void png_no_warning(png_structp, png_const_charp) {}

#endif

uint32_t dots_per_metre(uint16_t dpi) { return uint32_t((dpi * 10000u + 127u) / 254u); }

#if QUILLORA_LIBPNG

// libpng reports errors by a long jump back to the setjmp here, so this
// function keeps no object that needs its destructor: the caller owns the
// row buffer.
bool write_png_rows(const PrintedPage& page, std::FILE* file, uint8_t* line, size_t row_bytes) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_error_exit, png_no_warning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, page.width, png_uint_32(page.rows.size()), 1, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_pHYs(png, info, dots_per_metre(page.dpi_x), dots_per_metre(page.dpi_y),
                 PNG_RESOLUTION_METER);
    png_write_info(png, info);
    png_set_invert_mono(png);  // a dot (1) is black (0 in a gray PNG)
    for (const std::vector<uint8_t>& r : page.rows) {
        const size_t n = std::min(r.size(), row_bytes);
        if (n) std::memcpy(line, r.data(), n);
        std::memset(line + n, 0, row_bytes - n);
        png_write_row(png, line);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool write_png(const PrintedPage& page, std::FILE* file) {
    const size_t row_bytes = (page.width + 7) / 8;
    std::vector<uint8_t> line(row_bytes);
    return write_png_rows(page, file, line.data(), row_bytes);
}
#else
// Without libpng (the web page): the same picture in stored deflate blocks.
bool write_png(const PrintedPage& page, std::FILE* file) {
    platform::StoredPngHeader header;
    header.width = page.width;
    header.height = uint32_t(page.rows.size());
    header.bit_depth = 1;
    header.dots_per_metre_x = dots_per_metre(page.dpi_x);
    header.dots_per_metre_y = dots_per_metre(page.dpi_y);
    platform::StoredPngWriter writer;
    bool written = platform::stored_png_begin(writer, file, header);
    const size_t row_bytes = (page.width + 7) / 8;
    std::vector<uint8_t> line(row_bytes);
    for (const std::vector<uint8_t>& r : page.rows) {
        // A dot (1) is black (0 in a gray PNG); past the row's end is white.
        const size_t n = std::min(r.size(), row_bytes);
        for (size_t i = 0; i < n; ++i) line[i] = uint8_t(~r[i]);
        std::fill(line.begin() + long(n), line.end(), uint8_t(0xFF));
        if (!written) break;
        written = platform::stored_png_add_row(writer, line.data(), row_bytes);
    }
    return platform::stored_png_finish(writer) && written;
}
#endif

}  // namespace

DecodedJob decode_print_job(const uint8_t* bytes, size_t size) {
    Decoder d{bytes, size};
    d.run();
    return std::move(d.job);
}

bool write_page_png(const PrintedPage& page, const std::string& path) {
    if (page.width == 0 || page.rows.empty()) return false;
    platform::ReplacementFile file;
    if (!platform::begin_replacement(path.c_str(), file)) return false;
    if (!write_png(page, file.file)) {
        platform::abandon_replacement(file);
        return false;
    }
    return platform::commit_replacement(file);
}

std::string page_file_name(const std::string& out, size_t page) {
    if (page <= 1) return out;
    const size_t slash = out.rfind('/');
    size_t dot = out.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
        dot == (slash == std::string::npos ? 0 : slash + 1))
        dot = out.size();
    return out.substr(0, dot) + "-" + std::to_string(page) + out.substr(dot);
}

int print_preview_command(const std::string& job, const std::string& out) {
    std::ifstream in(job, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "quillora: cannot read %s\n", job.c_str());
        return 1;
    }
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
    if (in.bad()) {
        std::fprintf(stderr, "quillora: cannot read %s\n", job.c_str());
        return 1;
    }
    const DecodedJob decoded = decode_print_job(bytes.data(), bytes.size());
    int code = 0;
    size_t written = 0;
    for (const PrintedPage& page : decoded.pages) {
        const std::string name = page_file_name(out, ++written);
        if (!write_page_png(page, name)) {
            std::fprintf(stderr, "quillora: cannot write %s\n", name.c_str());
            return 1;
        }
        std::printf("%s: %u x %zu dots at %u x %u dpi\n", name.c_str(), unsigned(page.width),
                    page.rows.size(), unsigned(page.dpi_x), unsigned(page.dpi_y));
    }
    if (!decoded.error.empty()) {
        std::fprintf(stderr, "quillora: %s: %s\n", job.c_str(), decoded.error.c_str());
        code = 1;
    } else if (decoded.pages.empty()) {
        std::fprintf(stderr, "quillora: %s: no page was printed in this job\n", job.c_str());
        code = 1;
    }
    return code;
}
