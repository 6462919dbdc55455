// The keys every menu line takes besides its own: Ctrl+Z and Ctrl+Y (undo
// and redo), F1 (the help screen), and the window manager's close request;
// and the window's title, which names the image and marks unsaved changes.
#pragma once

#include <cstdint>
#include <string>

// Fills in the menu key hook (start-up).
void install_history_keys();
// "Quillora", or "Quillora - NAME" with " *" after it while unsaved.
std::string window_title_text(bool image_present, const char* name, bool unsaved);
// Brings the title and the close-request rule up to date.
void refresh_window_state();
// Undo or redo one change, redraw the window and say what happened.
void undo_command();
void redo_command();
