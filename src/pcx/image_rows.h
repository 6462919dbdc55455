// What every image reader shares: the rows it decodes go into the row store
// as the 8-bit PCX reader's do (New or Append, error 11 when the store is
// full), and the reason of a failure is kept for the line on standard error.
#pragma once

#include <cstdint>

struct ImageRows {
    uint8_t* buffer = nullptr;  // the row to store: width densities, zeros after
    uint32_t width = 0;
    uint32_t depth = 0;         // rows in the file
    uint32_t first_row = 0;     // image row of the file's first row
    int mode = 0;
    uint32_t stored = 0;        // rows stored so far
};

// Lays the store out for an image of width x depth (the header has been
// checked: nothing is changed before this) and zeroes the buffer.
void begin_image(ImageRows& rows, uint8_t* buffer, uint32_t width, uint32_t depth,
                 uint32_t first_row, int mode);
// The rows the store can still take.
uint32_t image_room(const ImageRows& rows);
// Stores rows.buffer as the next row. 0, or 11 when the store is full.
uint16_t put_image_row(ImageRows& rows);
// After the last row.
void end_image(const ImageRows& rows);

// 0 when an image of width x depth lies within the editor's limits
// (image_limits); otherwise 21 (too wide) or 26 (too deep), with the reason,
// which names the option that opens it where one does.
uint16_t check_image_size(uint32_t width, uint32_t depth);

// Why the last load failed, in a few words ("" when not known).
void set_load_reason(const char* format, ...) __attribute__((format(printf, 1, 2)));
const char* load_reason();
