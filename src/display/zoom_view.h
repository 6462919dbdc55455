// The magnified view with its pixel painting, and the pixel-data view.
#pragma once

#include <cstdint>

#include "core/operation.h"

// The gray value the magnified view paints; kept for the run.
extern uint8_t zoom_edit_value;
// Store rows the views may read and paint: rows from this one on are never
// touched (the source half while preview mode is suspended). 0: the store.
extern uint32_t zoom_row_limit;

// The magnified view at f = 2, 4, 8 or 16.
void zoom_view(int f);
void data_view();

// How a stroke of painted pixels is kept for undo, by the layer that keeps
// changes: before_paint before each pixel's row piece is written, stroke_end
// when the button goes up or the view closes. Empty: painting is not kept.
struct PaintHooks {
    void (*before_paint)(const StoreRect& piece) = nullptr;
    void (*stroke_end)() = nullptr;
};
extern PaintHooks paint_hooks;
