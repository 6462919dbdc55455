// Writing a gray image a row at a time as the rows come, as an 8-bit gray
// PCX, PNG or PGM file, for converting files in batch (the editor itself
// saves PCX from the store). The rows are ink densities; PNG and PGM hold
// gray levels, 255 - the density, the inverse of what the readers do, so a
// file read and written again keeps its grays exactly.
#pragma once

#include <cstdint>
#include <cstdio>

enum class GrayFormat { PCX, PNG, PGM };

// Writes the start of a width x depth image to file (PCX: at most 65535 x
// 65535). Then each row in turn, then the end. Each returns false once
// writing failed (errno then holds the system's reason, where there is
// one); end and abandon release what the image held, the file stays open.
bool begin_gray_image(GrayFormat format, std::FILE* file, uint32_t width, uint32_t depth);
bool put_gray_row(const uint8_t* densities);
bool end_gray_image();
void abandon_gray_image();
