// Stored rows to 16-colour screen rows; redrawing and scrolling the window.
#pragma once

#include <cstdint>

void draw_rows(uint32_t start, uint32_t count, uint32_t step, uint32_t out_width,
               uint32_t in_width, uint32_t first_column, uint32_t first_row, uint32_t x);
void pack_row_planes(const uint8_t* source, uint8_t* target, uint32_t out_width, uint32_t step,
                     uint32_t in_width);
void redraw_view();
void show_result_pane();
void redraw_work_area();
