// Reads back a printer stream of the kind this program writes and turns each
// printed page into a 1-bit PNG at the printer's resolution, one pixel per
// dot: a job can be seen, checked and printed again on a printer of today.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PrintedPage {
    int printer_type = 0;  // PRINTER_EPSON or PRINTER_HP (streams.h)
    uint16_t dpi_x = 0, dpi_y = 0;
    uint32_t width = 0;  // dots: the widest printed row
    // Dot rows, packed most significant bit first, 1 a printed dot; a row
    // may be shorter than the page (the rest is white).
    std::vector<std::vector<uint8_t>> rows;
    bool dot(uint32_t x, uint32_t y) const {
        if (y >= rows.size() || x / 8 >= rows[y].size()) return false;
        return rows[y][x / 8] >> (7 - x % 8) & 1;
    }
};

// The pages up to the first fault; error is empty when the whole stream was
// read, else a sentence naming the offset of the fault.
struct DecodedJob {
    std::vector<PrintedPage> pages;
    std::string error;
};

DecodedJob decode_print_job(const uint8_t* bytes, size_t size);

// 1-bit gray PNG, black where a dot is printed, the resolution in pHYs.
// Written beside the target and renamed over it only when complete.
bool write_page_png(const PrintedPage& page, const std::string& path);

// The file of page n (from 1): OUT.png, OUT-2.png, OUT-3.png ...
std::string page_file_name(const std::string& out, size_t page);

// quillora --print-preview JOB OUT: writes the pages, reports on standard
// error; returns the exit code (0, or 1 after any fault).
int print_preview_command(const std::string& job, const std::string& out);
