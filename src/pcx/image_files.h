// Opening an image of any format the program reads: PCX of every kind, PNG,
// PBM, PGM and PPM, told apart by their first bytes.
#pragma once

#include <cstdint>
#include <cstdio>

// Reads the file into the store below image row first_row, as pcx_read does
// and with its results (0, 11, 13, 14, 15, 16, 20, 21); with a row sink set
// (image_rows.h), to the sink, which may also return 17. Every failure but
// the sink's also writes one line to standard error naming the file and the
// reason.
uint16_t load_image_file(uint8_t* buffer, const char* name, uint32_t first_row, int mode);
// The same from a stream that need not seek (standard input), named name in
// messages: a PNG or netpbm image is read as it comes, a PCX, whose palette
// is at its end, is read whole into memory first.
uint16_t load_image_stream(std::FILE* stream, const char* name, uint8_t* buffer, uint32_t first_row,
                           int mode);
// The line on standard error for a failed load of path with result code.
void report_load_failure(const char* path, uint16_t code);
