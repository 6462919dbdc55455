// The inner loops of the PCX row codec, a block of bytes at a time. The
// encoder finds every place in a block where the value changes with one
// wide compare and walks the runs between them in registers; the decoder
// takes a block's literals and escaped singles at once and expands the runs
// inside the same block. What is left at the ends of rows goes to the
// byte-at-a-time code. Each loop has forms for x86-64 with AVX-512 byte
// instructions and with AVX2 (chosen at run time) and a portable one, and
// the decoder one for WebAssembly SIMD (the web page's build); all give the
// same bytes, whatever the image.
#pragma once

#include <cstddef>
#include <cstdint>

// Input bytes the decode loop reads at a time.
constexpr uint32_t DECODE_BLOCK = 64;

// Decodes whole codes from in (which starts at a code) into row from pixel i
// while at least DECODE_BLOCK encoded bytes remain before in_end and pixels
// remain below limit, and stops after the code that writes the pixel before
// limit; in moves past the codes used. Each pixel is stored XOR flip (0xFF
// stores 255 - v). Nothing at or past limit is written; pixels from i up to
// limit may hold passing values until their own code stores them. Returns
// the new pixel position. A run that would reach past limit is left for the
// caller.
uint32_t decode_span(const uint8_t*& in, const uint8_t* in_end, uint8_t* row, uint32_t i,
                     uint32_t limit, uint8_t flip);

// Finds where rows end in size encoded bytes that start at a code, so that
// rows can be decoded apart from one another. A row ends after its first
// code (or more) at the first code after which it holds bytes_per_line
// pixels or more (the excess of the last run is dropped, as the decoder
// does). ends[r] gets the offset just past row r. Stops after max_rows rows
// or at a row that does not end inside the bytes; returns the rows found.
// A block of DECODE_BLOCK bytes that cannot hold the end of the row is
// counted at once (its literals and the lengths of its runs); only the
// block where the row ends is walked code by code.
uint32_t scan_row_ends(const uint8_t* data, size_t size, uint32_t bytes_per_line,
                       uint32_t max_rows, size_t* ends);

// Row bytes the encode loop needs ahead of it: a window of 64 and the byte
// after it. The last ones of a row are copied where it may read past them.
constexpr uint32_t ENCODE_AHEAD = 96;

// Encodes a row of count bytes, each taken XOR flip (0xFF encodes 255 - v),
// into out (room for 2 x count bytes): runs of 2 to 63 as a count and the
// byte, other bytes as themselves, escaped with a count of one from C0h up.
// Returns the bytes written.
size_t encode_row(const uint8_t* row, uint32_t count, uint8_t* out, uint8_t flip);

// Which form runs: the widest the processor has, at most QUILLORA_FORMS
// (platform/forms.h). Tests pick each form in turn to check them all.
enum class CodecForm : uint8_t { PORTABLE, AVX2, AVX512 };
bool codec_form_available(CodecForm form);
// Ignored for a form the processor lacks.
void use_codec_form(CodecForm form);
CodecForm codec_form();
// "portable", "avx2", "avx512".
const char* codec_form_name(CodecForm form);

// The widest form present (true) or the portable one (false).
bool wide_codec_available();
void use_wide_codec(bool wide);
