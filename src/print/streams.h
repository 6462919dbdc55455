// The two printer byte streams: Epson bit-image bands and HP LaserJet (PCL)
// raster rows. Pure encoders into byte buffers; printing.cpp sends them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum PrinterType : uint8_t {
    PRINTER_EPSON = 1,
    PRINTER_HP = 2,  // HP LaserJet
};

constexpr int EPSON_MODES = 5;
// Densities in menu order and the bit-image command of each.
constexpr uint16_t EPSON_DENSITIES[EPSON_MODES] = {72, 80, 90, 120, 240};
constexpr uint8_t EPSON_MODE_COMMANDS[EPSON_MODES][3] = {
    {0x1B, 0x2A, 0x05}, {0x1B, 0x2A, 0x04}, {0x1B, 0x2A, 0x06}, {0x1B, 0x2A, 0x02},
    {0x1B, 0x2A, 0x03}};
constexpr int HP_RESOLUTIONS = 4;
constexpr uint16_t HP_DENSITIES[HP_RESOLUTIONS] = {75, 100, 150, 300};

constexpr int BAND_ROWS = 8;

// Which band values print as a dot.
struct DotRule {
    uint8_t dot[256];
};
// A Threshold print: a dot where the value is greater than threshold.
void threshold_dots(uint8_t threshold, DotRule& rule);
// A converted band (0 white, 255 black): a dot where the top bit is set.
void black_dots(DotRule& rule);

// The most bytes one band takes in either stream (row strides up to 2048).
constexpr size_t MAX_BAND_BYTES = 8 * (16 + 256);
// The column count of an Epson bit-image command is 16 bits.
constexpr uint32_t EPSON_MAX_COLUMNS = 65535;
// The most bytes one band of stride columns takes in either stream; at
// least MAX_BAND_BYTES.
size_t band_bytes_for(uint32_t stride);

// One pass of the print head over the band's 8 rows of stride bytes each:
// the mode command, the column count, a byte per column (bit 7 the top row)
// and the line feed of 24/216 inch. Returns the bytes written to out. A row
// longer than a command can count is sent as several commands one after the
// other on the same line, the last with the rest of the columns.
size_t encode_epson_band(const uint8_t* band, uint32_t stride, int mode_index,
                         const DotRule& rule, uint8_t* out);

// The band's 8 rows as raster rows "ESC * b n W" of n = ceil(stride / 8)
// bytes, most significant bit first; the bits past the stride are white.
size_t encode_hp_band(const uint8_t* band, uint32_t stride, const DotRule& rule, uint8_t* out);

// The opening and closing sequences of a job.
std::string print_start_sequence(int printer_type, uint16_t hp_dpi);
std::string print_end_sequence(int printer_type);
