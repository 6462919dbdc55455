// The inner loops of the PCX row codec, a block of bytes at a time. A
// scan's rows have few runs, so most of an image is literal bytes and
// single high bytes escaped by a count of one; these loops take a block of
// them at once and the runs between them as they come, and leave what is
// left at the ends of rows to the byte-at-a-time code. Each loop has
// a wide form (x86-64 with AVX-512 byte instructions, chosen at run time)
// and a portable one; both give the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

// Input bytes the decode loop reads at a time.
constexpr uint32_t DECODE_BLOCK = 64;

// Decodes whole codes from in (which starts at a code) into row from pixel i
// while at least DECODE_BLOCK encoded bytes remain before in_end and pixels
// remain below limit, and stops after the code that writes the pixel before
// limit; in moves past the codes used. Each pixel is stored XOR flip (0xFF
// stores 255 - v); nothing else is written. Returns the new pixel position.
// A run that would reach past limit is left for the caller.
uint32_t decode_span(const uint8_t*& in, const uint8_t* in_end, uint8_t* row, uint32_t i,
                     uint32_t limit, uint8_t flip);

// Row bytes the encode loop needs ahead of it: a block of 32 singles and
// then a whole block of 64 to measure a run in. The last ones of a row are
// copied where it may read past them.
constexpr uint32_t ENCODE_AHEAD = 96;

// Encodes a row of count bytes, each taken XOR flip (0xFF encodes 255 - v),
// into out (room for 2 x count bytes): runs of 2 to 63 as a count and the
// byte, other bytes as themselves, escaped with a count of one from C0h up.
// Returns the bytes written.
size_t encode_row(const uint8_t* row, uint32_t count, uint8_t* out, uint8_t flip);

// Which form runs: the wide one when the processor has it. Tests switch to
// the portable form to check both.
bool wide_codec_available();
void use_wide_codec(bool wide);
