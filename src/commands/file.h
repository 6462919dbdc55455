// File > Load, File > Save and File > Print.
#pragma once

void load_menu();
void save_menu();
// File > Load > Image: New or Append, the file list, the read.
void load_image_command();
// File > Save > Image: the area, the name, the write.
void save_image_command();
// File > Print: the method, its threshold, Yes/No, the job.
void print_command();
