// The 8 x 16 font, generated at build time from a console font (one byte per
// glyph row, bit 7 the leftmost pixel), indexed by Latin-1 character code.
#pragma once

extern const unsigned char font_8x16[256][16];
