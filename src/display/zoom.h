// The Display menu: the whole image reduced to the window, and the Zoom_In
// menus that lead to the magnified and pixel-data views.
#pragma once

void display_menu();
// "Image  Image+Data", with preview mode suspended while it runs.
void zoom_in_menu();
// "2X    4X    8X    16X", repeated until Esc.
void zoom_factor_menu();
// The whole image reduced to fit the window until a key or button.
void zoom_out();
