// The image every in-process benchmark works on: 2048 x 16 000 pixels of
// deterministic noise in the row store, laid out as a load would leave it,
// with the work area set to the entire image.
#pragma once

#include <cstdint>

namespace bench {

constexpr uint16_t NOISE_WIDTH = 2048;
constexpr uint16_t NOISE_DEPTH = 16000;

// Sets up the headless platform (once), the row store with room for the
// image, the layout (row_stride = width made even, top_row 2, preview off),
// the work buffers; fills the image rows with noise and sets work_area to
// the entire image.
void prepare_noise_image(uint16_t width = NOISE_WIDTH, uint16_t depth = NOISE_DEPTH);
// Puts the same noise back into the rows, for a benchmark whose operation
// changes the image (call it between state.PauseTiming() and ResumeTiming()).
void restore_noise_image();

// Row y of the noise as gray levels; the store holds 255 - gray, as loading
// the noise file would leave it.
void noise_gray_row(uint8_t* row, uint16_t width, uint32_t y);

}  // namespace bench
