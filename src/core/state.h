// The records every layer shares: the run's redraw and error flags, and the
// work buffers allocated once at start-up.
#pragma once

#include <cstdint>

struct ShellState {
    uint8_t fatal_error_seen = 0;
    uint8_t layout_dirty = 1;   // frames, bars and strip must be redrawn
    uint8_t image_dirty = 0;    // the window's contents must be redrawn
    int screen_max_x = 639;
    int screen_max_y = 479;
    int colour_count = 16;
    const char* mouse_status_text = "No ";
    const char* printer_name = "Epson      ";
};
extern ShellState shell;

constexpr int MAX_WIDTH = 2048;
constexpr int SCRATCH_BUFFER_SIZE = 65280;
constexpr int BAND_BUFFER_SIZE = 9 * MAX_WIDTH;
constexpr int SCREEN_SAVE_SIZE = 65280;

// Work buffers, allocated once at start-up (nullptr before).
struct WorkBuffers {
    uint8_t* scratch_buffer = nullptr;
    uint8_t* band_buffer_a = nullptr;
    uint8_t* band_buffer_b = nullptr;
    uint8_t* row_buffer_a = nullptr;
    uint8_t* row_buffer_b = nullptr;
    uint8_t* screen_save_block = nullptr;
    uint8_t pcx_gray_palette[768] = {};
};
extern WorkBuffers buffers;
