// Decoding Epson bit-image and HP LaserJet raster streams into pages, and
// writing the pages as 1-bit PNG files row by row.
#include "print/job_preview.h"

#include <fcntl.h>
#if QUILLORA_LIBPNG
#include <png.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "platform/web_png.h"
#include "print/streams.h"

namespace {

// Turns a printer byte stream into pages of dots and hands them row by row to a PageSink. run_job
// takes each page twice: Decoder first measures its size and resolution with no sink set, then
// seeks back and draws the same bytes into a small ring of rows. ByteSource supplies the bytes
// from memory or through a window on a file, so neither a whole file nor a whole page has to be
// held for decoding. One sink collects pages in memory; the other writes each as a PNG that is
// committed after its last row. Stream faults, read failures and sink failures are kept apart up
// to the final message.
constexpr uint16_t EPSON_LINE_DPI = 72;  // 8 dot rows per 24/216 inch
// Room for the longest command: 99 999 raster bytes, or 65 535 columns.
constexpr size_t READ_WINDOW = 256 * 1024;

// The stream, in memory or read from a file through a window that holds at
// least one whole command.
struct ByteSource {
    int fd = -1;  // -1: the stream is all in data
    // Points at the caller's bytes or at buffer's storage, so buffer must not be resized once this
    // is set.
    const uint8_t* data = nullptr;
    std::vector<uint8_t> buffer;
    size_t begin = 0, end = 0;  // the unread bytes held: data[begin, end)
    uint64_t offset = 0;        // the stream offset of data[begin]
    uint64_t limit = UINT64_MAX;
    bool read_failed = false;
    bool too_long = false;

    // Whether n bytes from the offset are held (reading them if need be).
    bool have(size_t n) {
        if (end - begin >= n) return true;
        if (fd < 0 || read_failed) return false;
        // Moves the unread bytes to the front to make room behind them, which makes earlier
        // pointers from here() stale. With begin at 0, offset + end is the file position, and the
        // room calculation below relies on that.
        std::memmove(buffer.data(), buffer.data() + begin, end - begin);
        end -= begin;
        begin = 0;
        // A read may return fewer bytes than asked for, so it repeats until n are held. n must fit
        // in the buffer: with no space left, a read of 0 bytes would look like the end of the
        // file.
        while (end < n) {
            const uint64_t room = limit - offset - end;
            // At the limit, one more byte is tried to tell a stream that ends exactly there from a
            // longer one. With a limit of 100, a file of 100 bytes just ends, while one of 101
            // sets too_long.
            if (room == 0) {
                uint8_t more;
                if (read_some(&more, 1) > 0) too_long = true;
                return false;
            }
            const ssize_t got = read_some(buffer.data() + end,
                                          size_t(std::min<uint64_t>(buffer.size() - end, room)));
            // Both the end of the file and a failed read stop here; read_failed tells them apart.
            if (got <= 0) return false;
            end += size_t(got);
        }
        return true;
    }
    ssize_t read_some(uint8_t* to, size_t n) {
        for (;;) {
            const ssize_t got = ::read(fd, to, n);
            if (got >= 0) return got;
            if (errno == EINTR) continue;
            read_failed = true;
            return -1;
        }
    }
    uint8_t peek(size_t k) const { return data[begin + k]; }
    const uint8_t* here() const { return data + begin; }
    // Does no check of its own: the caller must have had have(n) succeed first.
    void skip(size_t n) {
        begin += n;
        offset += n;
    }
    // In memory, data starts at stream offset 0, so the offset is also the index. For a file the
    // window is emptied and the next have() refills it from the new position.
    bool seek(uint64_t to) {
        if (fd < 0) {
            begin = size_t(to);
            offset = to;
            return true;
        }
        begin = end = 0;
        offset = to;
        if (::lseek(fd, off_t(to), SEEK_SET) != off_t(to)) {
            read_failed = true;
            return false;
        }
        return true;
    }
};

// A failed read also ends a pass as STREAM_END when it strikes between commands, so
// src.read_failed has to be looked at as well. FAULT covers both a bad stream and a sink that
// refused a row.
enum class PageEnd { FORM_FEED, STREAM_END, FAULT };

// One page at a time, in two passes over its bytes: the first measures the
// page, the second draws it into a ring of BAND_ROWS dot rows and hands each
// row on once no later command can print on it.
struct Decoder {
    ByteSource& src;
    PageSink* sink = nullptr;  // drawing when set
    std::string error;
    // Set when the sink refuses a page or a row; error may then be empty, since the stream itself
    // is not at fault.
    bool sink_failed = false;
    PageInfo page;
    uint32_t x = 0, y = 0;  // Epson head position / HP next raster row
    bool raster = false;
    uint16_t hp_dpi = 75;       // kept from page to page, like the printer
    bool page_started = false;  // any command since the last form feed
    std::vector<uint8_t> ring;
    size_t row_bytes = 0;
    // Goes up without gaps within a page. y never moves back inside a page either, so the rows
    // still open to printing fit in the ring.
    uint32_t emitted = 0;  // rows handed on

    // Returns false in every case, so that a caller can record the message and give up in one
    // return statement.
    bool fail(uint64_t offset, const char* what) {
        char text[160];
        std::snprintf(text, sizeof text, "offset %" PRIu64 ": %s", offset, what);
        error = text;
        return false;
    }
    bool truncated(uint64_t start) { return fail(start, "the stream ends inside this command"); }
    bool need(uint64_t start, size_t count) { return src.have(count) ? true : truncated(start); }
    bool too_large(uint64_t start) {
        char text[64];
        std::snprintf(text, sizeof text, "the page grows larger than %u x %u dots",
                      unsigned(MAX_PAGE_WIDTH), unsigned(MAX_PAGE_ROWS));
        return fail(start, text);
    }
    // The second pass met what the first did not: the file changed between.
    bool changed(uint64_t start) { return fail(start, "the stream changed while it was read"); }

    // Every printing command fixes the page's printer and resolution; a
    // page never mixes them.
    bool claim(uint64_t start, int type, uint16_t dx, uint16_t dy) {
        // Type 0 means that no graphics command has been met yet. In the drawing pass the measured
        // values are already in place, so each command is checked against them from the start.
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

    // Row BAND_ROWS uses the same slot as row 0, so a row has to be emitted before the one
    // BAND_ROWS below it is drawn.
    uint8_t* ring_row(uint32_t r) { return ring.data() + size_t(r % BAND_ROWS) * row_bytes; }

    // Hands on every row above `row`: no later command prints there.
    bool emit_rows_before(uint32_t row) {
        // Rows passed over by a paper advance go out too, as blank ones, because each slot is
        // cleared after use. An advance longer than the ring simply goes round it more than once.
        for (; emitted < row; ++emitted) {
            uint8_t* r = ring_row(emitted);
            if (!sink->page_row(r)) {
                sink_failed = true;
                return false;
            }
            // Drawing only sets bits, so dots left here would show up again BAND_ROWS rows further
            // down.
            std::memset(r, 0, row_bytes);
        }
        return true;
    }

    // Decimal digits up to the letter that ends a PCL parameter.
    bool number(uint64_t start, char letter, uint32_t& value) {
        value = 0;
        size_t digits = 0;
        while (src.have(1) && src.peek(0) >= '0' && src.peek(0) <= '9') {
            // Five digits keep the value at 99 999 or less, which fits the read window and cannot
            // overflow when hp_row multiplies it by 8.
            if (++digits > 5) return fail(start, "a number of more than five digits");
            value = value * 10 + uint32_t(src.peek(0) - '0');
            src.skip(1);
        }
        if (!src.have(1)) return truncated(start);
        // Reading "300R" with letter 'R' gives 300 and uses up the letter. A bare "R" is refused
        // because it has no digits.
        if (digits == 0 || src.peek(0) != uint8_t(letter)) {
            char text[48];
            std::snprintf(text, sizeof text, "a command ending in '%c' was expected", letter);
            return fail(start, text);
        }
        src.skip(1);
        return true;
    }

    bool epson_graphics(uint64_t start, int mode) {
        if (!need(start, 2)) return false;
        // The column count comes low byte first: 0x2C 0x01 is 0x012C, or 300 columns.
        const uint32_t n = src.peek(0) | uint32_t(src.peek(1)) << 8;
        src.skip(2);
        // All the columns must be in the window before here() is taken below, as a later refill
        // would move them.
        if (!need(start, n)) return false;
        if (!claim(start, PRINTER_EPSON, EPSON_DENSITIES[mode], EPSON_LINE_DPI)) return false;
        if (x + n > MAX_PAGE_WIDTH || y + BAND_ROWS > MAX_PAGE_ROWS) return too_large(start);
        if (!sink) {
            // An empty command still adds depth but no width. A page made up of nothing else keeps
            // width 0, and run_job skips it.
            page.depth = std::max(page.depth, y + BAND_ROWS);
            if (n) page.width = std::max(page.width, x + n);
        } else if (n) {
            // The ring rows are as wide as the measured page, so a larger command here would write
            // outside them.
            if (x + n > page.width || y + BAND_ROWS > page.depth) return changed(start);
            // Rows from y down stay in the ring, because after a carriage return another command
            // may print over the same band.
            if (!emit_rows_before(y)) return false;
            uint8_t* rows[BAND_ROWS];
            for (int k = 0; k < BAND_ROWS; ++k) rows[k] = ring_row(y + uint32_t(k));
            const uint8_t* columns = src.here();
            for (uint32_t j = 0; j < n; ++j) {
                // A column byte holds vertical dots, top dot in the high bit. Column 0xA0 at c =
                // 10 sets bit 0x20 of byte 1 in rows y and y + 2.
                const uint8_t column = columns[j];
                if (!column) continue;
                const uint32_t c = x + j;
                const uint8_t bit = uint8_t(0x80 >> (c % 8));
                for (int k = 0; k < BAND_ROWS; ++k)
                    if (column & (0x80 >> k)) rows[k][c / 8] |= bit;
            }
        }
        src.skip(n);
        x += n;
        return true;
    }

    bool hp_row(uint64_t start, uint32_t n) {
        if (!need(start, n)) return false;
        if (!claim(start, PRINTER_HP, hp_dpi, hp_dpi)) return false;
        // The data is already packed eight dots to a byte, so 100 bytes make a row 800 dots wide.
        if (n * 8 > MAX_PAGE_WIDTH || y + 1 > MAX_PAGE_ROWS) return too_large(start);
        if (!sink) {
            page.depth = std::max(page.depth, y + 1);
            page.width = std::max(page.width, n * 8);
        } else {
            if (n * 8 > page.width || y + 1 > page.depth) return changed(start);
            if (!emit_rows_before(y)) return false;
            uint8_t* r = ring_row(y);
            const uint8_t* bytes = src.here();
            // A row shorter than the page leaves the rest of its ring row blank, and one of 0
            // bytes still takes up a blank row.
            for (uint32_t j = 0; j < n; ++j) r[j] |= bytes[j];
        }
        src.skip(n);
        ++y;
        return true;
    }

    bool escape(uint64_t start) {
        if (!need(start, 1)) return false;
        const uint8_t c = src.peek(0);
        src.skip(1);
        if (c == '@') return true;  // printer reset
        if (c == 'J') {
            if (!need(start, 1)) return false;
            const uint8_t n = src.peek(0);
            src.skip(1);
            // An advance carries no resolution and so does not claim the page; it is refused once
            // LaserJet data has claimed it.
            if (page.printer_type == PRINTER_HP)
                return fail(start, "Epson and LaserJet commands are mixed in one page");
            // Advances count 1/216 inch and dot rows are 1/72 inch apart, so three units make a
            // row: 24 moves down 8 rows, 25 is refused.
            if (n % 3) return fail(start, "a paper advance that is not a whole dot row");
            y += n / 3u;
            // Checked at each advance, so y stays bounded and the sums made from it elsewhere
            // cannot overflow.
            if (y > MAX_PAGE_ROWS) return too_large(start);
            return true;
        }
        if (c != '*') return fail(start, "an escape sequence this program does not write");
        if (!need(start, 1)) return false;
        const uint8_t kind = src.peek(0);
        src.skip(1);
        // The byte after ESC * is compared with the Epson modes first, so a mode byte equal to
        // 't', 'r' or 'b' would hide the LaserJet command of that letter.
        for (int m = 0; m < EPSON_MODES; ++m)
            if (kind == EPSON_MODE_COMMANDS[m][2]) return epson_graphics(start, m);
        uint32_t value = 0;
        if (kind == 't') {
            if (!number(start, 'R', value)) return false;
            for (uint16_t d : HP_DENSITIES)
                if (value == d) {
                    // Takes effect on the next raster row. If the page already holds rows of
                    // another density, claim refuses that row.
                    hp_dpi = d;
                    return true;
                }
            return fail(start, "a raster resolution other than 75, 100, 150 or 300");
        }
        if (kind == 'r') {
            if (!need(start, 1)) return false;
            // The end of raster graphics has no number before its letter, so it must be recognised
            // before number() asks for digits.
            if (src.peek(0) == 'B') {
                src.skip(1);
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

    // Resets what belongs to one page. hp_dpi is left alone on purpose, as the density carries
    // over; draw_page puts it back itself.
    void start_page(PageSink* drawing, const PageInfo& info) {
        sink = drawing;
        page = info;
        x = y = 0;
        raster = false;
        page_started = false;
        emitted = 0;
        if (sink) {
            // Rounds up to whole bytes: 10 dots take 2.
            row_bytes = (page.width + 7) / 8;
            ring.assign(row_bytes * BAND_ROWS, 0);
        }
    }

    // Reads one page up to its form feed.
    PageEnd page_pass() {
        while (src.have(1)) {
            // Offset of the command's first byte, which error messages report however far into the
            // command the fault lies.
            const uint64_t start = src.offset;
            const uint8_t c = src.peek(0);
            src.skip(1);
            if (c == 0x1B) {
                page_started = true;
                if (!escape(start)) return PageEnd::FAULT;
            } else if (c == 0x0D) {
                // Only the column goes back; the row changes through ESC J, so what follows can
                // print over the same band.
                x = 0;
            } else if (c == 0x0C) {
                return PageEnd::FORM_FEED;
            } else {
                char text[48];
                std::snprintf(text, sizeof text, "unexpected byte 0x%02X", c);
                fail(start, text);
                return PageEnd::FAULT;
            }
        }
        return PageEnd::STREAM_END;
    }

    // Draws the page measured from `from` to `to` (just past its form feed).
    bool draw_page(uint64_t from, uint64_t to, uint16_t dpi_at_start, PageSink& out) {
        const PageInfo info = page;
        if (!src.seek(from)) return false;
        // The measuring pass may have changed the density on the way. Starting the second pass
        // from that value could make claim refuse bytes it accepted before.
        hp_dpi = dpi_at_start;
        start_page(&out, info);
        bool ok = out.begin_page(info);
        if (ok) {
            const PageEnd end = page_pass();
            // These have their own flags, so they are not reported as a changed stream.
            if (sink_failed || src.read_failed) return false;
            // The same bytes read again must end the page at the same place.
            if (end != PageEnd::FORM_FEED || src.offset != to) {
                error.clear();
                return changed(src.offset);
            }
            // The last rows are still in the ring, since no later command pushed them out; they
            // must reach the sink before the page is closed.
            ok = emit_rows_before(info.depth) && out.end_page();
        }
        sink = nullptr;
        // Reached when begin_page, a row or end_page returned false, all of which count as the
        // sink's failure.
        if (!ok) sink_failed = true;
        return ok;
    }
};

JobResult run_job(ByteSource& src, PageSink& sink) {
    Decoder d{src};
    JobResult result;
    for (;;) {
        const uint64_t from = src.offset;
        // Saved before measuring, because both passes must begin with the same density.
        const uint16_t dpi_at_start = d.hp_dpi;
        d.start_page(nullptr, PageInfo{});
        const PageEnd end = d.page_pass();
        if (end == PageEnd::FAULT) break;
        if (end == PageEnd::STREAM_END) {
            // Every job of this program ends with a form feed: a stream
            // that stops after any command was cut short.
            if (d.page_started) d.fail(src.offset, "the stream ends before the page's form feed");
            break;
        }
        // The form feed is already used up, so the next round starts on the following page.
        // Density changes made here still count.
        if (d.page.width == 0) continue;  // nothing printed on this page
        if (!d.draw_page(from, src.offset, dpi_at_start, sink)) break;
        ++result.pages;
    }
    result.error = d.error;
    result.read_failed = src.read_failed;
    result.too_long = src.too_long;
    result.sink_failed = d.sink_failed;
    return result;
}

// Collects whole pages in memory.
struct PageCollector : PageSink {
    std::vector<PrintedPage> pages;
    bool begin_page(const PageInfo& info) override {
        PrintedPage p;
        p.printer_type = info.printer_type;
        p.dpi_x = info.dpi_x;
        p.dpi_y = info.dpi_y;
        p.width = info.width;
        // The page is added before its rows arrive, so a failure while drawing leaves an
        // unfinished entry at the end; decode_print_job cuts it off.
        pages.push_back(std::move(p));
        return true;
    }
    bool page_row(const uint8_t* dots) override {
        PrintedPage& p = pages.back();
        // Copies the row, because the ring slot behind dots is cleared as soon as this returns.
        p.rows.emplace_back(dots, dots + (p.width + 7) / 8);
        return true;
    }
    bool end_page() override { return true; }
};

// ---- PNG files ---------------------------------------------------------------

uint32_t dots_per_metre(uint16_t dpi) { return uint32_t((dpi * 10000u + 127u) / 254u); }

#if QUILLORA_LIBPNG
// libpng does not allow an error handler to return, so this jumps to the setjmp set last on this
// writer.
void png_error_exit(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void png_no_warning(png_structp, png_const_charp) {}

// libpng's memory is part of the save: a test can fail any of it.
png_voidp png_save_malloc(png_structp, png_alloc_size_t size) {
    if (platform::save_step_fails(platform::SaveStep::ALLOCATION)) return nullptr;
    return std::malloc(size);
}
void png_save_free(png_structp, png_voidp p) { std::free(p); }

// One page file being written. libpng reports errors by a long jump back to
// the setjmp of the function that called it, so those functions keep no
// object that needs its destructor.
struct PngWriter {
    platform::ReplacementFile file;
    png_structp png = nullptr;
    png_infop info = nullptr;
};

bool png_start(PngWriter& w, const PageInfo& page) {
    w.png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, nullptr, png_error_exit,
                                      png_no_warning, nullptr, png_save_malloc, png_save_free);
    if (!w.png) return false;
    w.info = png_create_info_struct(w.png);
    if (!w.info) return false;
    // Each function that calls into libpng sets its own jump point, since jumping into a function
    // that has returned is undefined. On failure the structures stay in w for png_close to
    // release.
    if (setjmp(png_jmpbuf(w.png))) return false;
    png_init_io(w.png, w.file.file);
    png_set_IHDR(w.png, w.info, page.width, page.depth, 1, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // PNG stores whole dots per metre: 72 dpi becomes 2835 and 300 dpi becomes 11811.
    png_set_pHYs(w.png, w.info, dots_per_metre(page.dpi_x), dots_per_metre(page.dpi_y),
                 PNG_RESOLUTION_METER);
    png_write_info(w.png, w.info);
    png_set_invert_mono(w.png);  // a dot (1) is black (0 in a gray PNG)
    return true;
}

bool png_row(PngWriter& w, const uint8_t* row) {
    if (setjmp(png_jmpbuf(w.png))) return false;
    png_write_row(w.png, row);
    return true;
}

bool png_finish(PngWriter& w) {
    if (setjmp(png_jmpbuf(w.png))) return false;
    png_write_end(w.png, nullptr);
    return true;
}

// Harmless to repeat, as the pointers are null afterwards. It also handles a start that failed
// before info was created.
void png_close(PngWriter& w) {
    if (w.png) png_destroy_write_struct(&w.png, w.info ? &w.info : nullptr);
    w.png = nullptr;
    w.info = nullptr;
}
#else
// Without libpng (the web page): the same picture in stored deflate blocks.
struct PngWriter {
    platform::ReplacementFile file;
    platform::StoredPngWriter png;
    std::vector<uint8_t> line;  // a row with black and white turned round
};

bool png_start(PngWriter& w, const PageInfo& page) {
    platform::StoredPngHeader header;
    header.width = page.width;
    header.height = page.depth;
    header.bit_depth = 1;
    header.dots_per_metre_x = dots_per_metre(page.dpi_x);
    header.dots_per_metre_y = dots_per_metre(page.dpi_y);
    // Sets the length png_row works with: each row passed in must hold at least this many bytes.
    w.line.assign((size_t(page.width) + 7) / 8, 0);
    return platform::stored_png_begin(w.png, w.file.file, header);
}

bool png_row(PngWriter& w, const uint8_t* row) {
    // A dot (1) is black (0 in a gray PNG).
    for (size_t i = 0; i < w.line.size(); ++i) w.line[i] = uint8_t(~row[i]);
    return platform::stored_png_add_row(w.png, w.line.data(), w.line.size());
}

bool png_finish(PngWriter& w) { return platform::stored_png_finish(w.png); }

void png_close(PngWriter& w) { w.line.clear(); }
#endif

bool png_open(PngWriter& w, const std::string& path, const PageInfo& page) {
    // PNG has no images of zero width or height, so these are refused before any file is begun.
    if (page.width == 0 || page.depth == 0) return false;
    if (!platform::begin_replacement(path.c_str(), w.file)) return false;
    if (png_start(w, page)) return true;
    png_close(w);
    platform::abandon_replacement(w.file);
    return false;
}

// The order matters: the PNG's end is written and the writer closed before the replacement is
// committed, and a failed finish abandons it instead.
bool png_commit(PngWriter& w) {
    const bool ok = png_finish(w);
    png_close(w);
    if (!ok) {
        platform::abandon_replacement(w.file);
        return false;
    }
    return platform::commit_replacement(w.file);
}

// PageFiles also calls this from its destructor, after a commit or with no page ever opened, so
// both steps have to accept a writer that has nothing open.
void png_abandon(PngWriter& w) {
    png_close(w);
    platform::abandon_replacement(w.file);
}

// Writes the pages of --print-preview: OUT.png, OUT-2.png ...
struct PageFiles : PageSink {
    std::string out;
    size_t pages = 0;
    // Still holds the last page's name after the job, for the message about a failed write.
    std::string name;  // of the page being written
    PngWriter writer;
    PageInfo page;

    ~PageFiles() override { png_abandon(writer); }
    bool begin_page(const PageInfo& info) override {
        page = info;
        // Counted up first, so the first page is number 1 and gets the plain output name.
        name = page_file_name(out, ++pages);
        return png_open(writer, name, info);
    }
    bool page_row(const uint8_t* dots) override {
        if (png_row(writer, dots)) return true;
        png_abandon(writer);
        return false;
    }
    bool end_page() override {
        if (!png_commit(writer)) return false;
        std::printf("%s: %u x %u dots at %u x %u dpi\n", name.c_str(), unsigned(page.width),
                    unsigned(page.depth), unsigned(page.dpi_x), unsigned(page.dpi_y));
        return true;
    }
};

// A path that cannot be examined gives false, and the caller then reports a plain write failure.
bool is_other_than_a_file(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

}  // namespace

JobResult decode_print_job(const uint8_t* bytes, size_t size, PageSink& sink) {
    ByteSource src;
    src.data = bytes;
    src.end = size;
    return run_job(src, sink);
}

// fd must be seekable and stand at its start, because seek() uses stream offsets as file offsets.
// It stays open for the caller to close.
JobResult decode_print_job_file(int fd, uint64_t limit, PageSink& sink) {
    ByteSource src;
    src.fd = fd;
    src.limit = limit;
    src.buffer.resize(READ_WINDOW);
    src.data = src.buffer.data();
    return run_job(src, sink);
}

DecodedJob decode_print_job(const uint8_t* bytes, size_t size) {
    PageCollector pages;
    const JobResult r = decode_print_job(bytes, size, pages);
    DecodedJob job;
    job.pages = std::move(pages.pages);
    // r.pages counts finished pages. Those before a fault are still returned, together with the
    // error.
    job.pages.resize(r.pages);  // a page cut short is no page
    job.error = r.error;
    return job;
}

bool write_page_png(const PrintedPage& page, const std::string& path) {
    PageInfo info;
    info.printer_type = page.printer_type;
    info.dpi_x = page.dpi_x;
    info.dpi_y = page.dpi_y;
    info.width = page.width;
    info.depth = uint32_t(page.rows.size());
    PngWriter w;
    if (!png_open(w, path, info)) return false;
    const size_t row_bytes = (page.width + 7) / 8;
    std::vector<uint8_t> line(row_bytes);
    for (const std::vector<uint8_t>& r : page.rows) {
        // Rows may differ in length from the page: longer ones are cut, shorter ones padded with
        // blank dots.
        const size_t n = std::min(r.size(), row_bytes);
        if (n) std::memcpy(line.data(), r.data(), n);
        std::memset(line.data() + n, 0, row_bytes - n);
        if (!png_row(w, line.data())) {
            png_abandon(w);
            return false;
        }
    }
    return png_commit(w);
}

std::string page_file_name(const std::string& out, size_t page) {
    if (page <= 1) return out;
    const size_t slash = out.rfind('/');
    size_t dot = out.rfind('.');
    // A dot counts as the start of an extension only inside the last path part and not as its
    // first character. Page 2 of "job.png" is "job-2.png", of "a.b/job" it is "a.b/job-2", and of
    // ".png" it is ".png-2".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
        dot == (slash == std::string::npos ? 0 : slash + 1))
        dot = out.size();
    return out.substr(0, dot) + "-" + std::to_string(page) + out.substr(dot);
}

int print_preview_command(const std::string& job, const std::string& out) {
    // Not blocking in the open: a FIFO is refused below, not waited for.
    const int fd = ::open(job.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "quillora: cannot read %s\n", job.c_str());
        return 1;
    }
    struct stat st;
    // Asks about the opened descriptor, not the path, so the answer is for the very file that will
    // be read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        std::fprintf(stderr, "quillora: %s: not a regular file\n", job.c_str());
        return 1;
    }
    if (uint64_t(st.st_size) > MAX_JOB_BYTES) {
        ::close(fd);
        std::fprintf(stderr, "quillora: %s: more than %" PRIu64 " bytes of printer data\n",
                     job.c_str(), MAX_JOB_BYTES);
        return 1;
    }
    PageFiles files;
    files.out = out;
    const JobResult r = decode_print_job_file(fd, MAX_JOB_BYTES, files);
    ::close(fd);
    // Sends out the lines about finished pages before any error message goes to stderr.
    std::fflush(stdout);
    if (r.sink_failed) {
        if (is_other_than_a_file(files.name))
            std::fprintf(stderr, "quillora: %s: not a regular file\n", files.name.c_str());
        else
            std::fprintf(stderr, "quillora: cannot write %s\n", files.name.c_str());
        return 1;
    }
    // Comes before the stream error, as does too_long: a read that stops inside a command also
    // leaves a message about a stream cut short, which would hide the real cause.
    if (r.read_failed) {
        std::fprintf(stderr, "quillora: cannot read %s\n", job.c_str());
        return 1;
    }
    if (r.too_long) {
        // The file grew while it was read.
        std::fprintf(stderr, "quillora: %s: more than %" PRIu64 " bytes of printer data\n",
                     job.c_str(), MAX_JOB_BYTES);
        return 1;
    }
    if (!r.error.empty()) {
        std::fprintf(stderr, "quillora: %s: %s\n", job.c_str(), r.error.c_str());
        return 1;
    }
    // A job without printed pages is not an error and still returns 0.
    if (r.pages == 0) std::printf("%s: no page was printed in this job\n", job.c_str());
    return 0;
}
