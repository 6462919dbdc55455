// Zoom_In painting kept for undo: each stroke, press to release, is one
// change.
#pragma once

// Fills in the display's paint hooks (start-up).
void install_paint_hooks();
