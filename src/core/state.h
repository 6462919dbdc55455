// The records every layer shares: the run's redraw and error flags, and the
// work buffers allocated once at start-up.
#pragma once

#include <cstddef>
#include <cstdint>

struct ShellState {
    uint8_t fatal_error_seen = 0;
    uint8_t layout_dirty = 1;   // frames, bars and strip must be redrawn
    uint8_t image_dirty = 0;    // the window's contents must be redrawn
    int screen_max_x = 639;
    int screen_max_y = 479;
    int colour_count = 16;
};
extern ShellState shell;

constexpr int MAX_WIDTH = 2048;
// The narrowest row the store is given: the image window's width.
constexpr int MIN_ROW_STRIDE = 592;
// The most a PCX header can say of either side.
constexpr uint32_t PCX_MAX_SIDE = 65535;
constexpr int SCRATCH_BUFFER_SIZE = 65280;
constexpr int BAND_BUFFER_SIZE = 9 * MAX_WIDTH;

// The largest image the editor takes, set once before start-up: as wide as
// --max-width allows (MAX_WIDTH unless the user lifts it, at most
// PCX_MAX_SIDE), and never deeper than a PCX file can say. A reader that
// streams rows to a file rather than the store may lift both.
struct ImageLimits {
    uint32_t max_width = MAX_WIDTH;
    uint32_t max_depth = PCX_MAX_SIDE;
};
extern ImageLimits image_limits;
// The longest row the store can be given under the limits (the widest image
// made even, at least MAX_WIDTH): the size of each row buffer.
uint32_t widest_row();
// The band buffers hold nine such rows.
size_t band_buffer_size();
constexpr int SCREEN_SAVE_SIZE = 65280;

// Work buffers, allocated once at start-up (nullptr before). None keeps
// anything from one command to the next: each is overwritten by the
// functions named beside it.
struct WorkBuffers {
    // Resize_Area's scaled row (resize_area); the magnified view's rows
    // (display/zoom_view).
    uint8_t* scratch_buffer = nullptr;
    // Reduce_All's pair of rows (reduce_rows), the Edge filter's band
    // (gradient_area), the band loop's source band (run_bands).
    uint8_t* band_buffer_a = nullptr;
    // The window and spot filters' band (run_band_frame through each filter),
    // the band loop's converted band (run_bands).
    uint8_t* band_buffer_b = nullptr;
    // The row of nearly everything that moves rows: every operation,
    // prepare_result_half, the redraw (display/render), the histogram count,
    // the Burkes carry row (run_bands), loading and saving images.
    uint8_t* row_buffer_a = nullptr;
    // The second row of Rotate, the copies, Resize_Area and Reduce_All's
    // width pass.
    uint8_t* row_buffer_b = nullptr;
    // Screen blocks saved under panels: the file list (ui/chooser), the
    // plot and panel areas (ui/screen), the magnified view and the status
    // screen.
    uint8_t* screen_save_block = nullptr;
    // The gray ramp written into every saved PCX file (set_defaults).
    uint8_t pcx_gray_palette[768] = {};
};
extern WorkBuffers buffers;
