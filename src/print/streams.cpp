// Epson bit-image and HP LaserJet raster encoders.
#include "print/streams.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Packs bands of eight pixel rows into printer bytes and supplies the sequences that open and
// close a job. A DotRule is filled first; the encoders shift and OR its entries, so each must be 0
// or 1. They check no bounds: out needs band_bytes_for(stride) bytes. No state is kept between
// calls.
void threshold_dots(uint8_t threshold, DotRule& rule) {
    for (int v = 0; v < 256; ++v) rule.dot[v] = v > threshold ? 1 : 0;
}

void black_dots(DotRule& rule) {
    for (int v = 0; v < 256; ++v) rule.dot[v] = (v & 0x80) ? 1 : 0;
}

size_t band_bytes_for(uint32_t stride) {
    // Five header bytes per command plus five for the line end: stride 65536 needs two commands,
    // so 65536 + 10 + 5 = 65551.
    const size_t epson = size_t(stride) + 5 * (size_t(stride) / EPSON_MAX_COLUMNS + 1) + 5;
    const size_t hp = 8 * (16 + (size_t(stride) + 7) / 8);
    return std::max({MAX_BAND_BYTES, epson, hp});
}

size_t encode_epson_band(const uint8_t* band, uint32_t stride, int mode_index,
                         const DotRule& rule, uint8_t* out) {
    if (mode_index < 0 || mode_index >= EPSON_MODES) mode_index = 0;
    uint8_t* p = out;
    const uint8_t* rows[BAND_ROWS];
    for (int y = 0; y < BAND_ROWS; ++y) rows[y] = band + size_t(y) * stride;
    const uint8_t* dot = rule.dot;
    uint32_t x = 0;
    // The body runs at least once, so a stride of 0 still sends a command counting zero columns
    // and the line feed.
    do {
        const uint32_t end = stride - x > EPSON_MAX_COLUMNS ? x + EPSON_MAX_COLUMNS : stride;
        const uint32_t count = end - x;
        std::memcpy(p, EPSON_MODE_COMMANDS[mode_index], 3);
        p += 3;
        *p++ = uint8_t(count & 0xFF);
        *p++ = uint8_t(count >> 8);
        for (; x < end; ++x) {
            *p++ = uint8_t(dot[rows[0][x]] << 7 | dot[rows[1][x]] << 6 | dot[rows[2][x]] << 5 |
                           dot[rows[3][x]] << 4 | dot[rows[4][x]] << 3 | dot[rows[5][x]] << 2 |
                           dot[rows[6][x]] << 1 | dot[rows[7][x]]);
        }
    } while (x < stride);
    // The last byte, 0x18, is the feed of 24; 24/216 inch equals eight rows at 72 per inch.
    static constexpr uint8_t LINE_END[5] = {0x0D, 0x0D, 0x1B, 0x4A, 0x18};
    std::memcpy(p, LINE_END, sizeof LINE_END);
    p += sizeof LINE_END;
    return size_t(p - out);
}

size_t encode_hp_band(const uint8_t* band, uint32_t stride, const DotRule& rule, uint8_t* out) {
    // This count must match the bytes packed per row, because the printer takes that many as data.
    const int n = int((stride + 7) / 8);
    const int width = int(stride);
    char head[16];
    const int head_size = std::snprintf(head, sizeof head, "\033*b%dW", n);
    const uint8_t* dot = rule.dot;
    uint8_t* p = out;
    for (int y = 0; y < BAND_ROWS; ++y) {
        const uint8_t* row = band + size_t(y) * stride;
        std::memcpy(p, head, size_t(head_size));
        p += head_size;
        int x = 0;
        for (; x + 8 <= width; x += 8)
            *p++ = uint8_t(dot[row[x]] << 7 | dot[row[x + 1]] << 6 | dot[row[x + 2]] << 5 |
                           dot[row[x + 3]] << 4 | dot[row[x + 4]] << 3 |
                           dot[row[x + 5]] << 2 | dot[row[x + 6]] << 1 | dot[row[x + 7]]);
        // With stride 10, columns 8 and 9 land in bits 7 and 6, and the low six stay 0.
        if (x < width) {
            uint8_t last = 0;
            for (int bit = 7; x < width; ++x, --bit) last = uint8_t(last | dot[row[x]] << bit);
            *p++ = last;
        }
    }
    return size_t(p - out);
}

std::string print_start_sequence(int printer_type, uint16_t hp_dpi) {
    if (printer_type != PRINTER_HP) return "\033@";
    char text[32];
    std::snprintf(text, sizeof text, "\033*t%uR\033*r0A", unsigned(hp_dpi));
    return text;
}

std::string print_end_sequence(int printer_type) {
    // Raster mode is closed before the form feed ejects the page.
    return printer_type == PRINTER_HP ? "\033*rB\f" : "\f";
}
