// Start-up in its fixed order, the main menu loop, the File and Options
// menus and the two ends of a run.
#pragma once

#include <string>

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

// The start-up files (start_files.cpp). locate_default_files looks the five
// default names up in the working folder, whatever their case, and points
// each field at the file as it is named there; when one is missing it says
// on standard error which folder was searched and how to get the files.
void locate_default_files();
// False, after fatal error 16, when the field names a folder, a pipe or a
// device: such an entry is never opened.
bool default_file_readable(char* field);
// Loads the image named on the command line as a new image (nothing when
// path is empty); errors are reported as File > Load reports them.
void load_start_image(const std::string& path);
// A file dropped on the window: loaded as New, after the overwrite question
// when an image is loaded.
void load_dropped_file();
[[noreturn]] void exit_after_fatal();
