// The band loop: the whole image in bands of 8 rows, each converted to black
// and white and either written back into the store or sent to the printer.
#pragma once

#include <cstdint>

enum DitherMethod : int {
    METHOD_THRESHOLD = 1,
    METHOD_BURKES = 2,
    METHOD_HALFTONE_1 = 3,
    METHOD_HALFTONE_2 = 4,
    METHOD_HALFTONE_3 = 5,
};

enum BandOutput : int {
    BAND_TO_STORE = 1,
    BAND_TO_PRINTER = 2,
};

// How a run of the band loop ended.
enum BandResult : int {
    BANDS_DONE = 0,
    BANDS_STOPPED = 1,        // Esc between bands
    BANDS_PRINTER_FAULT = 2,  // print_band could not send a band
};

// Converts and outputs every band of the image. Rows below the image in the
// last band are read where the store (in preview mode: the source half)
// holds them and count as white where it does not; the store output writes
// back only image rows. rows_done, when given, receives the image rows done.
BandResult run_bands(int method, int output, uint32_t* rows_done = nullptr);

// One band row of band_buffer_a into band_buffer_b (rows of row_stride).
void burkes_row(uint8_t* band_a, uint8_t* band_b, int row_in_band);
// Rows row_in_band and the one after it, as two burkes_row calls do.
void burkes_rows(uint8_t* band_a, uint8_t* band_b, int row_in_band);
// Through the screen (a HalftoneScreenNumber).
void halftone_row(int screen, const uint8_t* band_a, uint8_t* band_b, uint32_t band_first_row,
                  int row_in_band);
