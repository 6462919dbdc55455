// Reads back a printer stream of the kind this program writes and turns each
// printed page into a 1-bit PNG at the printer's resolution, one pixel per
// dot: a job can be seen, checked and printed again on a printer of today.
// The stream is read twice per page, once to find the page's size and once
// to hand its rows on as they are finished, so memory stays within a few dot
// rows whatever the size of the page or the length of the stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The largest page a stream may print, in dots: as wide as the longest row
// an image can give (65535 pixels made even), and no deeper than this, so
// that the picture stays one the programs that show PNG files can take.
constexpr uint32_t MAX_PAGE_WIDTH = 65536;
constexpr uint32_t MAX_PAGE_ROWS = 200000;
// The most bytes of a stream read: over ten times a job of the largest image.
constexpr uint64_t MAX_JOB_BYTES = 64ull << 20;

struct PageInfo {
    int printer_type = 0;  // PRINTER_EPSON or PRINTER_HP (streams.h)
    uint16_t dpi_x = 0, dpi_y = 0;
    uint32_t width = 0;  // dots: the widest printed row
    uint32_t depth = 0;  // dot rows
};

// Takes the pages of a stream row by row: begin, depth rows of
// (width + 7) / 8 bytes (most significant bit first, 1 a printed dot), end.
// A false return stops the decoding.
struct PageSink {
    virtual bool begin_page(const PageInfo& page) = 0;
    virtual bool page_row(const uint8_t* dots) = 0;
    virtual bool end_page() = 0;
    virtual ~PageSink() = default;
};

struct JobResult {
    // Empty when the whole stream was read, else a sentence naming the
    // offset of the fault; the pages before it were handed on whole.
    std::string error;
    bool read_failed = false;  // the file could not be read
    bool too_long = false;     // the stream goes on past the limit
    bool sink_failed = false;  // the sink refused a page
    size_t pages = 0;          // pages handed on whole
};

// Decodes a stream held in memory.
JobResult decode_print_job(const uint8_t* bytes, size_t size, PageSink& sink);
// Decodes the stream read from a file descriptor (which must allow seeking
// back), at most limit bytes of it.
JobResult decode_print_job_file(int fd, uint64_t limit, PageSink& sink);

// A whole page in memory, for tests and small jobs.
struct PrintedPage {
    int printer_type = 0;
    uint16_t dpi_x = 0, dpi_y = 0;
    uint32_t width = 0;
    // Dot rows, packed most significant bit first, 1 a printed dot; a row
    // may be shorter than the page (the rest is white).
    std::vector<std::vector<uint8_t>> rows;
    bool dot(uint32_t x, uint32_t y) const {
        if (y >= rows.size() || x / 8 >= rows[y].size()) return false;
        return rows[y][x / 8] >> (7 - x % 8) & 1;
    }
};

struct DecodedJob {
    std::vector<PrintedPage> pages;
    std::string error;
};

// Decodes a stream in memory into whole pages.
DecodedJob decode_print_job(const uint8_t* bytes, size_t size);

// 1-bit gray PNG, black where a dot is printed, the resolution in pHYs.
// Written beside the target and renamed over it only when complete.
bool write_page_png(const PrintedPage& page, const std::string& path);

// The file of page n (from 1): OUT.png, OUT-2.png, OUT-3.png ...
std::string page_file_name(const std::string& out, size_t page);

// quillora --print-preview JOB OUT: writes the pages, reports on standard
// output and standard error; returns the exit code (0, or 1 after any fault).
int print_preview_command(const std::string& job, const std::string& out);
