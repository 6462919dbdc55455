// Stored rows to 16-colour screen rows; redrawing and scrolling the window.
#pragma once

#include <cstdint>

void draw_rows(uint16_t start, uint16_t count, uint16_t step, uint16_t out_width,
               uint16_t in_width, uint16_t first_column, uint16_t first_row, uint16_t x);
void pack_row_planes(const uint8_t* source, uint8_t* target, uint16_t out_width, uint16_t step,
                     uint16_t in_width);
void redraw_view();
void show_result_pane();
void redraw_work_area();
