// The work area: the whole image or a dragged rectangle, the drag tools and
// the rubber band. Every command that works on an area chooses it here.
#pragma once

#include <cstdint>

struct WorkArea {
    uint32_t area_x = 0;
    uint32_t area_width = 0;
    uint32_t area_y = 0;
    uint32_t area_depth = 0;
    uint32_t area_window_row = 0;
};
extern WorkArea work_area;
extern bool area_cancelled;  // the last choice of an area was given up

struct SelectionRect {
    int sel_left = 0, sel_top = 0, sel_right = 0, sel_bottom = 0;
};
extern SelectionRect selection;
// The rectangle being dragged: its anchor and corner in screen pixels, and
// the selection as it was when the drag began.
struct DragState {
    int anchor_x = 0, anchor_y = 0, corner_x = 0, corner_y = 0;
    int selected_rect_copy[4] = {0, 0, 0, 0};
    void reset() { *this = DragState{}; }
};
extern DragState drag;


void choose_work_area();
void select_area_by_mouse();
void set_area_entire_image();
void set_area_from_selection();
int drag_selection(int x_min, int y_min, int x_max, int y_max);
int drag_new_size(int x_min, int y_min, int x_max, int y_max);
int drag_moved_area();
void save_edges(int set, int x1, int y1, int x2, int y2);
void restore_edges(int set, int x1, int y1, int x2, int y2);
void draw_rubber_rect(int set);
void erase_selected_rect();
void erase_new_size_rect();
void show_image_position(int row, int column, int format, int x, int y);
void show_size_percent();
