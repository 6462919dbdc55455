// Scrolling the image window by keys and scroll bars.
#pragma once

// The two bars at the current scroll position, without tracking the mouse.
void draw_image_hbar();
void draw_image_vbar();
// Redraws the bars and the window after the scroll position changed.
void view_scrolled(int old_x, int old_y, int new_x, int new_y);
// Lets select_menu scroll the window while a menu waits.
void install_scroll_hooks();
