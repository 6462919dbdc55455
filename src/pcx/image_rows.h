// What every image reader shares: the rows it decodes go into the row store
// as the 8-bit PCX reader's do (New or Append, error 11 when the store is
// full), and the reason of a failure is kept for the line on standard error.
#pragma once

#include <cstdint>

struct ImageRows {
    uint8_t* buffer = nullptr;  // the row to store: width densities, zeros after
    uint16_t width = 0;
    uint32_t depth = 0;         // rows in the file
    uint16_t first_row = 0;     // image row of the file's first row
    int mode = 0;
    uint32_t stored = 0;        // rows stored so far
};

// Lays the store out for an image of width x depth (the header has been
// checked: nothing is changed before this) and zeroes the buffer.
void begin_image(ImageRows& rows, uint8_t* buffer, uint16_t width, uint32_t depth,
                 uint16_t first_row, int mode);
// The rows the store can still take.
uint32_t image_room(const ImageRows& rows);
// Stores rows.buffer as the next row. 0, or 11 when the store is full.
uint16_t put_image_row(ImageRows& rows);
// After the last row.
void end_image(const ImageRows& rows);

// Why the last load failed, in a few words ("" when not known).
void set_load_reason(const char* format, ...) __attribute__((format(printf, 1, 2)));
const char* load_reason();
