// What every image reader shares: the rows it decodes go into the row store
// as the 8-bit PCX reader's do (New or Append, error 11 when the store is
// full), or, while a row sink is set, to the sink one by one as they are
// decoded; and the reason of a failure is kept for the line on standard
// error.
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

// Where the rows go instead of the store: a writer that takes each row as
// it is decoded, so that an image of any size passes through a few rows of
// memory. While a sink is set the readers touch neither the store nor its
// layout.
struct RowSink {
    // Wider images are refused as too wide.
    uint32_t max_width = 0;
    // Once the header has been checked, before the first row: the image's
    // size. Sets *buffer to where each row is to be decoded (width bytes
    // and zeros after them) and returns 0; or refuses the image: a read
    // error with the load reason set, or ERR_WRITING_FILE when the sink has
    // said why itself.
    uint16_t (*begin)(void* context, uint32_t width, uint32_t depth, uint8_t** buffer) = nullptr;
    // The next row, width densities. 0, or ERR_WRITING_FILE (the sink has
    // said why).
    uint16_t (*put)(void* context, const uint8_t* row) = nullptr;
    void* context = nullptr;
};

// The sink for the reads that follow (nullptr: the store).
void set_row_sink(const RowSink* sink);
const RowSink* row_sink();
// The widest image the next read takes: the editor's limit (image_limits),
// or the sink's own.
uint32_t image_width_limit();

// Lays the store out for an image of width x depth (the header has been
// checked: nothing is changed before this) and zeroes the buffer; with a
// sink, hands the size to it and takes its buffer into rows.buffer. 0, or
// the sink's refusal.
uint16_t begin_image(ImageRows& rows, uint8_t* buffer, uint32_t width, uint32_t depth,
                     uint32_t first_row, int mode);
// The rows the store can still take (every row, with a sink).
uint32_t image_room(const ImageRows& rows);
// Stores rows.buffer as the next row. 0, or 11 when the store is full, or
// the sink's error.
uint16_t put_image_row(ImageRows& rows);
// After the last row.
void end_image(const ImageRows& rows);

// 0 when an image of width x depth lies within the editor's limits
// (image_limits); otherwise 21 (too wide) or 26 (too deep), with the reason,
// which names the option that opens it where one does. With a sink set,
// only the sink's width limit.
uint16_t check_image_size(uint32_t width, uint32_t depth);

// Why the last load failed, in a few words ("" when not known).
void set_load_reason(const char* format, ...) __attribute__((format(printf, 1, 2)));
const char* load_reason();
