// File > Load, File > Save and File > Print.
#pragma once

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
// back. The first image, with none before it, is where the history starts.
// begin before the read; end after its layout (taken: the image was read).
void begin_load_change(int mode);
void end_load_change(bool taken, const StoreLayout& before, int mode);
