// The image every in-process benchmark works on: 2048 x 16 000 pixels of
// deterministic noise in the row store, laid out as a load would leave it,
// with the work area set to the entire image.
#pragma once

#include <cstdint>

namespace bench {

// The three images the benchmarks are made on (bench/noise.cpp).
enum class ImageKind { NOISE, REALISTIC, DITHERED };

constexpr uint16_t NOISE_WIDTH = 2048;
constexpr uint16_t NOISE_DEPTH = 16000;

// Sets up the headless platform (once), the row store with room for the
// image, the layout (row_stride = width made even, top_row 2, preview off),
// the work buffers; fills the image rows with noise and sets work_area to
// the entire image.
void prepare_noise_image(uint16_t width = NOISE_WIDTH, uint16_t depth = NOISE_DEPTH);
// The same with the rows of another of the images.
void prepare_image(ImageKind kind);
// Puts the same image back into the rows, for a benchmark whose operation
// changes the image (call it between state.PauseTiming() and ResumeTiming()).
void restore_noise_image();

// Row y of an image as gray levels; the store holds 255 - gray, as loading
// its file would leave it.
void noise_gray_row(uint8_t* row, uint16_t width, uint32_t y);
void realistic_gray_row(uint8_t* row, uint16_t width, uint32_t y);
void dithered_gray_row(uint8_t* row, uint16_t width, uint32_t y);
void image_gray_row(ImageKind kind, uint8_t* row, uint16_t width, uint32_t y);

}  // namespace bench
