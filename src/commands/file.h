// File > Load, File > Save and File > Print.
#pragma once

#include <cstdint>

struct StoreLayout;

void load_menu();
void save_menu();
// File > Load > Image: New or Append, the file list, the read.
void load_image_command();
// File > Save > Image: the area, the name, the write.
void save_image_command();
// File > Print: the method, its threshold, Yes/No, the job.
void print_command();

// A load over an image is one change: undo brings the image before it
// back. So is a load over an empty store while there is a history to go
// back through. The first image, with none before it, is where the history
// starts.
// begin before the read; end after its layout (taken: the image was read).
void begin_load_change(int mode);
void end_load_change(bool taken, const StoreLayout& before, int mode);

// Shows the image readers' and writers' progress on the screen: the
// percentage, "Saving" while a file is written, and a clear message area
// once an image has been read.
void report_pcx_on_screen();
// Reports a failed pcx_write (its code not 0) as File > Save does: a full
// drive as error 25, then any failure as error 17.
void report_pcx_write_failure(uint16_t code);
