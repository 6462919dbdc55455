// The magnified view with its pixel painting, and the pixel-data view.
#pragma once

#include <cstdint>

// The gray value the magnified view paints; kept for the run.
extern uint8_t zoom_edit_value;
// Store rows the views may read and paint: rows from this one on are never
// touched (the source half while preview mode is suspended). 0: the store.
extern uint16_t zoom_row_limit;

// The magnified view at f = 2, 4, 8 or 16.
void zoom_view(int f);
void data_view();
