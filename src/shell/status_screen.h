// The read-only Status panel over the left half of the image window.
#pragma once

void status_screen();
// Formats one value (number or text) into message_buffer and writes it.
void show_status_line(int row, int column, const char* format, unsigned value);
void show_status_line(int row, int column, const char* format, const char* value);
