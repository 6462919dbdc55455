// Reading the netpbm images as gray: PBM, PGM and PPM, plain and raw, with
// any maximum value. Colours go through the same brightness as PCX files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Whether the bytes start like a netpbm image ("P1" to "P6").
bool is_pnm(const uint8_t* start, size_t size);
// Reads the file (from its start) into the store as the PCX reader does.
// Returns 0, 11 (the rows that fit stay), 21 (too wide) or 16 (a header
// that does not hold together: nothing changed; or data that ends early:
// the rows read so far stay).
uint16_t read_pnm(std::FILE* file, uint8_t* buffer, uint32_t first_row, int mode);
