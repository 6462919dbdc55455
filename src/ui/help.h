// The help screen of F1: the keys of every part of the program, over the
// message lines and the image window, until any key or button.
#pragma once

// The lines shown, one per text row from the second row down.
extern const char* const HELP_LINES[];
extern const int HELP_LINE_COUNT;

// Shows the keys, waits for a key or button, then puts back the screen
// exactly as it was.
void show_help_screen();
