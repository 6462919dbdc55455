// The store's shape: row stride, capacity, where the image lies and the
// preview halves.
#pragma once

#include <cstdint>

#include "core/operation.h"

struct StoreLayout {
    uint32_t row_stride = 592;
    uint32_t store_rows = 0;
    uint32_t top_row = 2;
    uint8_t margin_rows = 2;
    // Signed and wider than a row count: a tiny store makes it 0 or less, a
    // large one at a narrow stride holds more than 65535 rows.
    int64_t max_image_depth = 0;
    uint32_t result_offset = 0;
    uint32_t usable_rows = 0;
    uint32_t image_width = 0;
    uint32_t image_depth = 0;
    uint8_t image_present = 0;
    uint8_t preview_mode = 0;
    // Counts the New loads that reached their rows: the caller that lays out
    // the view puts it back at the image's top left when this moves.
    uint32_t images_begun = 0;
};
extern StoreLayout store_layout;

enum LoadMode : int { LOAD_NEW = 1, LOAD_APPEND = 2 };

void compute_capacity();
// The capacity, then the halves: preview mode stays on only when both halves
// are deeper than window_depth rows and the image with its margins fits in
// the source half. False when preview mode was on and had to go.
bool lay_out_halves(int window_depth);
void prepare_result_half();

// The rows an operation may read as its source: the whole store, or the
// source half in preview mode.
uint32_t source_rows_limit();
// The part of an area that lies in the source (its rows below
// source_rows_limit, its columns inside the stored row), moved to where an
// operation writes its result: the same rows in place, the result half in
// preview mode.
StoreRect result_rect(const StoreRect& area);
