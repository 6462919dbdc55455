// quillora --convert IN OUT: one image file of any kind the program reads
// written as an 8-bit gray PCX, PNG or PGM, with no window and no default
// files.
#pragma once

#include <string>

// Returns the exit code: 0 when OUT was written, 1 (after one line on
// standard error) when IN could not be read or OUT not written.
int convert_command(const std::string& in, const std::string& out);
