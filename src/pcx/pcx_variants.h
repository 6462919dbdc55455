// PCX files of every kind other than 8 bits in one plane: black and white,
// the 4- and 16-colour kinds with their palette in the header, and 24-bit
// colour in three or four planes. Each is read as gray through the same
// brightness as the 8-bit files.
#pragma once

#include <cstdint>
#include <cstdio>

// Whether the 128-byte header is a PCX header (versions 0 to 5) of a kind
// other than 8 bits in one plane, which the 8-bit reader takes.
bool is_pcx_variant(const uint8_t* header);
// Reads such a file (positioned just after its header) into the store as
// the 8-bit reader does. Returns 0, 11 (the rows that fit stay), 13 (the
// header does not hold together: nothing changed), 21 (too wide: nothing
// changed) or 16 (the rows ended early: the rows read so far stay).
uint16_t read_pcx_variant(std::FILE* file, const uint8_t* header, uint8_t* buffer,
                          uint32_t first_row, int mode);
