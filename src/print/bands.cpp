// The band loop over the row store, Burkes and halftone rows through the
// Print curve.
#include "print/bands.h"

#include <algorithm>
#include <cstring>

#include "curves/curves.h"
#include "print/printing.h"
#include "print/screens.h"
#include "ui/messages.h"
#include "core/state.h"
#include "store/layout.h"
#include "store/row_frame.h"
#include "ui/input.h"

namespace {

// Converts the stored image to black and white one band at a time. run_bands reads source rows
// into band buffer a, copies them to b, has the row functions convert from a into b, and sends b
// to the store or the printer. The lookup tables are shared state: run_bands rebuilds the Burkes
// table at the start of a run, so the Burkes row functions depend on it, while halftone_row builds
// its own table on demand.
constexpr uint32_t BAND_STEP = 8;
// One row more than a band puts out: the last Burkes pair, rows 6 and 7, also works on row 8,
// which is the first row of the next band.
constexpr uint32_t BAND_READ_ROWS = 9;

HalftoneLut halftone_lut;
int lut_screen = 0;
BurkesLut burkes_lut;

}  // namespace

void burkes_row(uint8_t* band_a, uint8_t* band_b, int row_in_band) {
    const size_t stride = store_layout.row_stride;
    uint8_t* row = band_a + size_t(row_in_band) * stride;
    burkes_convert_row(row, row + stride, band_b + size_t(row_in_band) * stride,
                       store_layout.image_width, burkes_lut);
}

void burkes_rows(uint8_t* band_a, uint8_t* band_b, int row_in_band) {
    const size_t stride = store_layout.row_stride;
    uint8_t* row = band_a + size_t(row_in_band) * stride;
    uint8_t* out = band_b + size_t(row_in_band) * stride;
    burkes_convert_rows(row, row + stride, row + 2 * stride, out, out + stride,
                        store_layout.image_width, burkes_lut);
}

void halftone_row(int screen, const uint8_t* band_a, uint8_t* band_b, uint32_t band_first_row,
                  int row_in_band) {
    if (lut_screen != screen) {
        build_halftone_lut(screen, print_curve, halftone_lut);
        lut_screen = screen;
    }
    const size_t offset = size_t(row_in_band) * store_layout.row_stride;
    // The row number counts on across bands, so the screen does not restart at each one: band row
    // 3 of the band at 16 is passed as 19.
    halftone_convert_row(band_a + offset, band_b + offset, store_layout.image_width,
                         band_first_row + uint32_t(row_in_band), halftone_lut);
}

BandResult run_bands(int method, int output, uint32_t* rows_done) {
    const StoreLayout& s = store_layout;
    const uint32_t stride = s.row_stride;
    const size_t band_bytes = size_t(BAND_READ_ROWS) * stride;
    uint8_t* a = buffers.band_buffer_a;
    uint8_t* b = buffers.band_buffer_b;
    uint8_t* carry = buffers.row_buffer_a;
    const uint32_t first = s.top_row;
    const uint32_t image_end = first + s.image_depth;
    // Rows past the source (the source half in preview mode) read as white.
    const OperationRows rows = operation_rows();
    // The curve may have changed since the last run.
    lut_screen = 0;
    build_burkes_lut(print_curve, burkes_lut);
    if (rows_done) *rows_done = 0;
    for (uint32_t r = first; r < image_end; r += BAND_STEP) {
        if (esc_pressed()) return BANDS_STOPPED;
        show_progress(uint32_t(r - first), s.image_depth, uint32_t(s.image_depth >> PROGRESS_SHIFT));
        read_source_rows(rows, a, r, BAND_READ_ROWS);
        std::memcpy(b, a, band_bytes);
        if (method == METHOD_BURKES) {
            // Row 8 of the last band, as the Burkes conversion left it, replaces the freshly read
            // copy of the same row. Without it the conversion would start afresh at each band
            // edge.
            if (r > first) std::memcpy(a, carry, stride);
            for (int y = 0; y < int(BAND_STEP); y += 2) burkes_rows(a, b, y);
            std::memcpy(carry, a + size_t(BAND_STEP) * stride, stride);
        } else if (method >= METHOD_HALFTONE_1 && method <= METHOD_HALFTONE_3) {
            const int screen = method - METHOD_HALFTONE_1 + HALFTONE_SCREEN_1;
            for (int y = 0; y < int(BAND_STEP); ++y) halftone_row(screen, a, b, r, y);
        }
        if (output == BAND_TO_STORE) {
            // With 20 image rows the bands start 0, 8 and 16 rows in, and the last one writes back
            // min(8, 4) = 4 rows.
            write_result_rows(rows, b, r, std::min(BAND_STEP, image_end - r));
        } else if (!print_band(b)) {
            return BANDS_PRINTER_FAULT;
        }
        if (rows_done) *rows_done = std::min(r + BAND_STEP, image_end) - first;
    }
    return BANDS_DONE;
}
