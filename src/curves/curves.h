// The four 256-entry curves, the 3 x 3 user filter, their text files and
// the coefficient panel.
#pragma once

#include <cstdint>
#include <cstdio>

using Curve = uint8_t[256];
struct UserFilter {
    int16_t values[9];
};

extern Curve remap_curve;
extern Curve avg_curve;
extern Curve thr_curve;
extern Curve print_curve;
extern UserFilter user_filter;

// Remembered names, 12 characters padded with blanks at first.
// The names of the files the curves and the user filter came from (12
// characters, padded with blanks), the name last picked from the file list,
// and whether the default files are being read at start-up.
struct CurveFiles {
    char remap_name[13] = "DEFAULT.MAP ";
    char avg_name[13] = "DEFAULT.AVG ";
    char thr_name[13] = "DEFAULT.THR ";
    char print_name[13] = "DITHER.PRT  ";
    char user_filter_name[13] = "DEFAULT.FIL ";
    char chosen_file_name[13] = "            ";
    uint8_t loading_defaults = 0;
    void reset() { *this = CurveFiles{}; }
};
extern CurveFiles curve_files;

// 0 on success, 16 on failure.
uint16_t read_curve_file(const char* name, uint8_t* curve, int count);
// 0 on success, 1 on failure.
uint16_t write_curve_file(const uint8_t* curve, int count, const char* name);
// 0 on success, 16 on failure.
uint16_t read_filter_file(int16_t* filter, int count, const char* name);
// The same reads from a stream already open (at most 256 curve entries, 9
// coefficients). On a read error nothing is changed.
uint16_t read_curve_from(FILE* file, uint8_t* curve, int count);
uint16_t read_filter_from(FILE* file, int16_t* filter, int count);

void show_matrix(const int16_t* values, int size, const char* format);
