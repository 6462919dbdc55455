// Writing stored rows as 8-bit gray PNG or PGM images, for converting files
// in batch (the editor itself always saves PCX). Each gray level is 255 -
// the stored density, the inverse of what the readers do, so a file read
// and written again keeps its grays exactly.
#pragma once

#include <cstdint>

// The width x depth pixels of the store rows from first_row, written under
// a temporary name and renamed over name only when complete. True when
// written.
bool write_gray_png(const char* name, uint32_t width, uint32_t first_row, uint32_t depth);
bool write_gray_pgm(const char* name, uint32_t width, uint32_t first_row, uint32_t depth);
