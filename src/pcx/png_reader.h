// Reading PNG images as gray: gray, gray with alpha, palette, RGB and RGBA,
// 1 to 16 bits per sample (16 bits by the high byte), interlaced or not.
// Alpha is ignored; colours go through the same brightness as PCX files.
#pragma once

#include <cstdint>
#include <cstdio>

// Whether the bytes start with the PNG signature (at least 8 bytes).
bool is_png(const uint8_t* start, size_t size);
// Reads the file (from its start) into the store as the PCX reader does.
// Returns 0, 11 (the rows that fit stay), 21 (too wide) or 16 (not a
// readable PNG: nothing changed; or its data broke off: the rows read so
// far stay).
uint16_t read_png(std::FILE* file, uint8_t* buffer, uint32_t first_row, int mode);
