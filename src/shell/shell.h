// Start-up in its fixed order, the main menu loop, the File and Options
// menus and the two ends of a run.
#pragma once

#include "core/state.h"

// The whole run: options, platform, start_up, main_menu_loop. Returns the
// exit code.
int run_program(int argc, char** argv);

void start_up();
void check_display_adapter();
void show_title_screen();
void allocate_work_buffers();
void set_defaults();
void load_default_files();
void end_title_screen();
[[noreturn]] void main_menu_loop();
void file_menu();
void options_menu();
// Edit: Data, Filter, Size, Position, Dither/Halftone.
void edit_menu();
[[noreturn]] void exit_normally();
[[noreturn]] void exit_after_fatal();
