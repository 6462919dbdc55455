// quillora --convert IN OUT [--to KIND]: one image file of any kind the
// program reads written as an 8-bit gray PCX, PNG or PGM, with no window
// and no default files; "-" is standard input or output.
#pragma once

#include <string>

// to is "pcx", "png", "pgm" or empty (the kind from OUT's ending). Returns
// the exit code: 0 when OUT was written, 1 (after one line on standard
// error) when IN could not be read or OUT not written; an existing OUT is
// then left as it was.
int convert_command(const std::string& in, const std::string& out, const std::string& to);
