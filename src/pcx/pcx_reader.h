// Reading 8-bit PCX images into the row store, palette reduced to gray.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "store/layout.h"

extern uint8_t pcx_header[128];
extern uint8_t pcx_palette[768];
extern uint8_t gray_map[256];
extern char image_file_name[13];

// Reads the file into the store below image row first_row. Returns 0, or the
// error for the command to report: 11 (the store filled up; the rows that fit
// stay), 13, 14, 15, 20, 21 (refused, nothing changed), 16 (the file could not
// be opened or its header read: nothing changed; or its rows ended early or
// failed: the rows read so far stay).
uint16_t pcx_read(uint8_t* buffer, const char* name, uint32_t first_row, int mode);
// The same from an open file that stands at its start and can seek (the
// file stays open). With a row sink set the rows go to the sink.
uint16_t pcx_read_file(std::FILE* file, uint8_t* buffer, uint32_t first_row, int mode);
// The store's side of every image reader. Before the first row: a New load
// empties the image, and a store without an image takes the shape of one
// width pixels wide; returns the image row where the file's first row goes
// (first_row, or 0 when the store held no image).
uint32_t begin_image_rows(uint32_t width, uint32_t first_row, int mode);
// Readies the store for the depth rows a load will write from image row
// first_row (as many as fit), so that their memory is given on every
// processor at once rather than row by row as they are written.
void prepare_image_rows(uint32_t first_row, uint32_t depth);
// After the last row: clears the message area and widens an appended image.
void end_image_rows(uint32_t width, int mode);
// Decodes one encoded row from file, one code at a time, reading nothing
// past the row; returns false when the file ended or failed before the row
// was complete. The load never calls it: it is the plain model that the
// tests hold the block decoder to.
bool decode_pcx_row(std::FILE* file, uint8_t* buffer, uint32_t width, uint32_t bytes_per_line);
// The image's encoded rows held in memory, decoded through gray_map into
// the store below image row first_row as a load does once it has read the
// header and laid out the store (benchmarks and tests of the decoder).
// Returns 0, 11 (the store filled up) or 16 (the bytes ended early).
uint16_t decode_pcx_rows(const uint8_t* data, size_t size, uint8_t* buffer, uint32_t width,
                         uint32_t bytes_per_line, uint32_t depth, uint32_t first_row);
// The bytes a load with more than one thread reads at a time (0: as
// built); tests make it small to put the ends of pieces everywhere.
void set_load_piece_bytes(size_t bytes);
void build_gray_map();
void apply_gray_map(uint8_t* buffer, uint32_t count);
