// The layout of the store and the window together: the preview halves and
// the panes that show them, and the scroll limits.
#pragma once

#include <cstdint>

// What the window shows of the image: the first image column and store row
// in view, and how far they may go.
struct ImageView {
    uint32_t scroll_x = 0;
    uint32_t scroll_y = 2;
    uint32_t scroll_limit_x = 0;
    uint32_t scroll_limit_y = 2;
};
extern ImageView image_view;

// Lays out the store's halves for the current stride and preview mode, and
// the window's panes to match; preview mode is turned off, with a message,
// when the image leaves no room for it.
void apply_layout();
// The scroll limits and the selection's bottom edge for the image and panes.
void update_scroll_limits();

struct StoreLayout;

// After an image read returned result (store_layout was `before` when the
// read began): lays out the store and the view for an image that was taken
// (0, or 11 with the rows that fit) and returns true; after a read that
// failed once the store had taken a new shape, lays them out for that shape
// with the image still hidden, and returns false. A New load that reached
// its rows puts the view back at the image's top left.
bool lay_out_after_read(uint16_t result, const StoreLayout& before, int mode);
