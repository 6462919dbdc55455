// Writing the image or an area as a PCX file with a gray palette.
#pragma once

#include <cstdint>
#include <cstdio>

// 0 on success, 17 when writing failed, 25 when the drive is full (nothing
// is written then). The file is written under a temporary name and renamed
// over name only when complete, so a failed save leaves an existing file as
// it was.
uint16_t pcx_write(const char* name, uint32_t first_column, uint32_t width, uint32_t first_row,
                   uint32_t depth);
// The rows of the area, from the store through row_buffer_a, encoded into
// file; false when writing failed.
bool write_pcx_rows(std::FILE* file, uint32_t first_column, uint32_t width, uint32_t first_row,
                    uint32_t depth);
// Rows in one of the save's encode groups at width: as many as fit in about
// a megabyte, at most 256.
uint32_t pcx_group_rows(uint32_t width);
// The bytes a save or a stream of rows of width holds in its groups at once
// (rows read and their encoded bytes).
size_t pcx_save_bytes_in_flight(uint32_t width);
size_t write_pcx_header(std::FILE* file, uint32_t width, uint32_t depth);
// Encodes into out (at least 2 x count bytes); returns the bytes produced.
size_t encode_pcx_row_to(const uint8_t* buffer, uint32_t count, uint8_t* out);
size_t write_pcx_palette(std::FILE* file);

// A PCX file written a row at a time as the rows come, for an image that is
// never in the store: the header, each row of width densities, then the
// palette; the bytes are those pcx_write gives for the same image. At most
// 65535 x 65535 pixels (the header's words). Each call returns false once
// writing failed; end and abandon leave no task running.
bool pcx_stream_begin(std::FILE* file, uint32_t width, uint32_t depth);
bool pcx_stream_row(const uint8_t* densities);
bool pcx_stream_end();
void pcx_stream_abandon();
