// The layout of the store and the window together: the preview halves and
// the panes that show them, and the scroll limits.
#pragma once

// Lays out the store's halves for the current stride and preview mode, and
// the window's panes to match; preview mode is turned off, with a message,
// when the image leaves no room for it.
void apply_layout();
// The scroll limits and the selection's bottom edge for the image and panes.
void update_scroll_limits();
