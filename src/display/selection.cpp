// The work area (the whole image or a rectangle dragged over the window) and
// the mouse drag tools with their rubber band.
#include "display/selection.h"

#include <cstdio>

#include "core/state.h"
#include "display/render.h"
#include "store/layout.h"
#include "ui/dialogs.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "ui/messages.h"
#include "ui/screen.h"
#include "ui/shown.h"
#include "view/view_layout.h"

// Lets the user pick a work area and drag rectangles over the window, and converts the result from
// screen pixels to store columns and rows. The drag functions poll mouse and keyboard in a loop,
// keep the live rectangle in drag, and return 0 when finished or -1 when given up. The band is
// drawn straight on the screen, so each move must restore the old edges, change the corner, save
// the new edges and then draw, in that order. drag_selection leaves its rectangle in selection,
// from which set_area_from_selection fills work_area; area_cancelled tells callers whether that
// happened.
WorkArea work_area;
bool area_cancelled = true;
// Screen pixels with both ends included, so equal left and right mean a rectangle one pixel wide.
SelectionRect selection;
DragState drag;

namespace {

// Positions within an edge set; saving, restoring and drawing must agree on them.
constexpr int EDGE_TOP = 0, EDGE_BOTTOM = 1, EDGE_LEFT = 2, EDGE_RIGHT = 3;

ScreenBlock* edge_set(int set) { return set == 0 ? screen_blocks.edges_a : screen_blocks.edges_b; }

// A set is used whole or not at all: if one block is missing, saving, restoring and drawing skip
// the band, while the drag itself still works.
bool edges_allocated(ScreenBlock* blocks) {
    for (int i = 0; i < 4; ++i)
        if (!blocks[i]) return false;
    return true;
}

// The image column and 0-based image row under a screen position.
void show_pointer_position(int row, int column, int x, int y) {
    show_image_position(row, column, 1, x - view.view_left + image_view.scroll_x,
                        y - view.view_top + image_view.scroll_y - store_layout.top_row);
}

bool pointer_at(int x, int y) { return mouse.mouse_x == x && mouse.mouse_y == y; }

}  // namespace

// Set indices: 0 is set a (selection, moved area), anything else set b (new size).
void save_edges(int set, int x1, int y1, int x2, int y2) {
    // Must run while the band is off the screen, or the band itself would be saved as image. Each
    // corner pixel is saved in two blocks.
    ScreenBlock* b = edge_set(set);
    if (!edges_allocated(b)) return;
    save_screen_block(x1, y1, x2, y1, b[EDGE_TOP]);
    save_screen_block(x1, y2, x2, y2, b[EDGE_BOTTOM]);
    save_screen_block(x1, y1, x1, y2, b[EDGE_LEFT]);
    save_screen_block(x2, y1, x2, y2, b[EDGE_RIGHT]);
}

// Takes the same rectangle that was saved: the coordinates only place the blocks and do not resize
// them. The order of the four does not matter, as blocks sharing a corner hold the same pixel for
// it.
void restore_edges(int set, int x1, int y1, int x2, int y2) {
    ScreenBlock* b = edge_set(set);
    hide_cursor();
    if (!edges_allocated(b)) return;
    put_screen_block(x1, y1, b[EDGE_TOP]);
    put_screen_block(x1, y2, b[EDGE_BOTTOM]);
    put_screen_block(x1, y1, b[EDGE_LEFT]);
    put_screen_block(x2, y1, b[EDGE_RIGHT]);
}

// Each edge is filled with index 15 and the saved pixels are XORed over it,
// so every edge pixel shows the complement of what lies beneath.
void draw_rubber_rect(int set) {
    ScreenBlock* b = edge_set(set);
    if (!edges_allocated(b)) return;
    const int x1 = drag.anchor_x, y1 = drag.anchor_y, x2 = drag.corner_x, y2 = drag.corner_y;
    // Each edge is filled and XORed before the next one starts. A saved index 3 shows as 15 XOR 3,
    // which is 12; filling all four edges first would XOR the corners twice and leave them at 15.
    fill_rect(x1, y1, x2, y1, foreground_color);
    xor_screen_block(x1, y1, b[EDGE_TOP]);
    fill_rect(x1, y1, x1, y2, foreground_color);
    xor_screen_block(x1, y1, b[EDGE_LEFT]);
    fill_rect(x2, y1, x2, y2, foreground_color);
    xor_screen_block(x2, y1, b[EDGE_RIGHT]);
    fill_rect(x1, y2, x2, y2, foreground_color);
    xor_screen_block(x1, y2, b[EDGE_BOTTOM]);
}

// Uses the copy made by set_area_from_selection, because a later drag_new_size overwrites the
// anchor and corner in drag. Set a must still hold the edges of that rectangle.
void erase_selected_rect() {
    restore_edges(0, drag.selected_rect_copy[0], drag.selected_rect_copy[1], drag.selected_rect_copy[2],
                  drag.selected_rect_copy[3]);
}

// Works from the live anchor and corner, so it has to run before the corner is moved.
void erase_new_size_rect() {
    restore_edges(1, drag.anchor_x, drag.anchor_y, drag.corner_x, drag.corner_y);
}

void show_image_position(int row, int column, int format, int x, int y) {
    hide_cursor();
    // Format 2 prints hexadecimal, any other value decimal. The text goes through the shared
    // message_buffer, so it is shown before anything else is formatted.
    std::snprintf(message_buffer, MESSAGE_BUFFER_SIZE, format == 2 ? "%4X,%4X" : "%4d,%4d", x, y);
    show_message_buffer(row, column);
}

void show_size_percent() {
    // The added 1 counts both end pixels and keeps the divisor above zero for an ordered
    // selection. A selection from 100 to 199 is 100 wide, so a corner at 299 gives 200 percent.
    // The new size is measured from the top left of the selection, not from the drag's anchor.
    const float width_percent = float(drag.corner_x - selection.sel_left + 1) /
                                float(selection.sel_right - selection.sel_left + 1) * 100.0f;
    const float depth_percent = float(drag.corner_y - selection.sel_top + 1) /
                                float(selection.sel_bottom - selection.sel_top + 1) * 100.0f;
    hide_cursor();
    std::snprintf(message_buffer, MESSAGE_BUFFER_SIZE, "Width = %7.0f%s", double(width_percent),
                  "%");
    show_message_buffer(MESSAGE_LINE_3, MESSAGE_COLUMN);
    std::snprintf(message_buffer, MESSAGE_BUFFER_SIZE, "Depth = %7.0f%s", double(depth_percent),
                  "%");
    show_message_buffer(MESSAGE_LINE_4, MESSAGE_COLUMN);
}

// Here area_y is a store row, so the image starts at top_row and not at 0.
void set_area_entire_image() {
    work_area.area_x = 0;
    work_area.area_width = store_layout.image_width;
    work_area.area_y = store_layout.top_row;
    work_area.area_depth = store_layout.image_depth;
    work_area.area_window_row = 0;
}

// Moves the selection from screen to store by taking off the view's origin and adding the scroll
// position. With view_left 20 and scroll_x 100, a selection from 50 to 89 becomes area_x 130 and
// area_width 40. top_row stays in area_y because scroll_y already includes it.
void set_area_from_selection() {
    const SelectionRect& s = selection;
    work_area.area_x = uint32_t(s.sel_left - view.view_left + image_view.scroll_x);
    work_area.area_width = uint32_t(s.sel_right - s.sel_left + 1);
    work_area.area_y = uint32_t(s.sel_top - view.view_top + image_view.scroll_y);
    work_area.area_depth = uint32_t(s.sel_bottom - s.sel_top + 1);
    work_area.area_window_row = uint32_t(s.sel_top - view.view_top);
    // Kept for erase_selected_rect; this must run before another drag changes the anchor.
    drag.selected_rect_copy[0] = drag.anchor_x;
    drag.selected_rect_copy[1] = drag.anchor_y;
    drag.selected_rect_copy[2] = s.sel_right;
    drag.selected_rect_copy[3] = s.sel_bottom;
}

// Button value 1 draws a rectangle, as often as the user likes, and value 2 ends the drag. Returns
// 0 if a rectangle was drawn, with its band still on the screen for the caller to erase, and -1 on
// Esc or if none was drawn. After Esc, selection may still hold the abandoned rectangle, so
// callers must go by the result.
int drag_selection(int x_min, int y_min, int x_max, int y_max) {
    const WaitingFor waiting(platform::UiWait::DRAG);
    flush_keys();
    show_caption(ML_SELECT_AREA);
    int result = -1;
    bool drawn = false;
    bool shown_once = false;
    int shown_x = 0, shown_y = 0;
    auto erase = [&] {
        if (drawn)
            restore_edges(0, selection.sel_left, selection.sel_top, selection.sel_right,
                          selection.sel_bottom);
    };
    // Confined before the first read: a press seen there would otherwise
    // anchor the rectangle wherever the pointer was, on the menu line, and
    // make it larger than the window and its saved edges.
    set_mouse_limits(x_min, y_min, x_max, y_max);
    do {
        read_mouse();
        KeyCode key = poll_key();
        // Undoes the narrower limits set by the last press, so that a new rectangle can start
        // anywhere in the allowed range.
        set_mouse_limits(x_min, y_min, x_max, y_max);
        show_cursor();
        // Keys are polled only in this outer loop, so Esc has no effect while the drawing button
        // is held.
        if (key == KEY_ESC) {
            erase();
            limit_mouse_to_screen();
            return -1;
        }
        if (mouse.mouse_buttons == 1) {
            hide_cursor();
            // The earlier band has to go before save_edges runs below, or its pixels would be
            // saved as part of the image.
            erase();
            drag.anchor_x = drag.corner_x = mouse.mouse_x;
            drag.anchor_y = drag.corner_y = mouse.mouse_y;
            // The rectangle only grows right and down: the anchor stays top left.
            set_mouse_limits(drag.anchor_x, drag.anchor_y, x_max, y_max);
            show_pointer_position(2, 61, drag.anchor_x, drag.anchor_y);
            show_pointer_position(3, 61, drag.anchor_x, drag.anchor_y);
            // Saves a single point so that the restore on the first move puts back pixels of this
            // rectangle and not those of an earlier one.
            save_edges(0, drag.anchor_x, drag.anchor_y, drag.anchor_x, drag.anchor_y);
            while (mouse.mouse_buttons == 1) {
                result = 0;
                drawn = true;
                read_mouse();
                if (!pointer_at(drag.corner_x, drag.corner_y)) {
                    hide_cursor();
                    restore_edges(0, drag.anchor_x, drag.anchor_y, drag.corner_x, drag.corner_y);
                    drag.corner_x = mouse.mouse_x;
                    drag.corner_y = mouse.mouse_y;
                    show_pointer_position(2, 71, drag.corner_x, drag.corner_y);
                    show_pointer_position(3, 61, drag.corner_x, drag.corner_y);
                    save_edges(0, drag.anchor_x, drag.anchor_y, drag.corner_x, drag.corner_y);
                    draw_rubber_rect(0);
                    show_cursor();
                }
                // Updated even without movement, so a plain click selects one pixel.
                selection = {drag.anchor_x, drag.anchor_y, drag.corner_x, drag.corner_y};
            }
        }
        if (!shown_once || !pointer_at(shown_x, shown_y)) {
            shown_once = true;
            shown_x = mouse.mouse_x;
            shown_y = mouse.mouse_y;
            show_pointer_position(2, 71, shown_x, shown_y);
        }
    } while (mouse.mouse_buttons != 2);
    // Waits for the release so that the same press is not taken as an answer by whatever reads the
    // mouse next.
    wait_right_release();
    limit_mouse_to_screen();
    hide_cursor();
    return result;
}

// No button is held here: the rectangle follows the pointer from the top left of the given range
// until button value 2 is seen. It uses set b, so the selection's edges in set a stay restorable.
// On success the band stays on the screen until erase_new_size_rect is called.
int drag_new_size(int x_min, int y_min, int x_max, int y_max) {
    const WaitingFor waiting(platform::UiWait::DRAG);
    flush_keys();
    show_caption(ML_SELECT_NEW_SIZE);
    set_mouse_limits(x_min, y_min, x_max, y_max);
    set_mouse_position(x_min, y_min);
    read_mouse();
    show_pointer_position(2, 71, mouse.mouse_x, mouse.mouse_y);
    // The anchor is the position read back from the mouse, so it matches the pointer when the
    // first move is looked for.
    drag.anchor_x = drag.corner_x = mouse.mouse_x;
    drag.anchor_y = drag.corner_y = mouse.mouse_y;
    set_mouse_limits(drag.anchor_x, drag.anchor_y, x_max, y_max);
    save_edges(1, drag.anchor_x, drag.anchor_y, drag.anchor_x, drag.anchor_y);
    do {
        show_cursor();
        read_mouse();
        KeyCode key = poll_key();
        if (key == KEY_ESC) {
            erase_new_size_rect();
            limit_mouse_to_screen();
            return -1;
        }
        if (!pointer_at(drag.corner_x, drag.corner_y)) {
            hide_cursor();
            erase_new_size_rect();
            drag.corner_x = mouse.mouse_x;
            drag.corner_y = mouse.mouse_y;
            show_pointer_position(3, 71, drag.corner_x, drag.corner_y);
            show_size_percent();
            save_edges(1, drag.anchor_x, drag.anchor_y, drag.corner_x, drag.corner_y);
            draw_rubber_rect(1);
        }
    } while (mouse.mouse_buttons != 2);
    wait_right_release();
    limit_mouse_to_screen();
    return 0;
}

// Drags a frame the size of the selection and leaves its new place in drag, without changing
// selection. Set a must still hold the edges saved for the selection, since the first move or Esc
// restores them.
int drag_moved_area() {
    const WaitingFor waiting(platform::UiWait::DRAG);
    show_caption(ML_MOVE_AREA);
    // Distances between edges, one less than the size: a selection from 100 to 139 gives w 39, and
    // the corner minus w is the left edge again.
    const int w = selection.sel_right - selection.sel_left;
    const int h = selection.sel_bottom - selection.sel_top;
    drag.anchor_x = selection.sel_left;
    drag.anchor_y = selection.sel_top;
    drag.corner_x = selection.sel_right;
    drag.corner_y = selection.sel_bottom;
    // The pointer stands for the bottom right corner; the copy stays in the pane.
    set_mouse_limits(view.view_left + w, view.view_top + h, view.select_right,
                     view.select_bottom);
    // Puts the pointer on the current corner, so the existing band stays until the mouse really
    // moves.
    set_mouse_position(selection.sel_right, selection.sel_bottom);
    do {
        show_cursor();
        read_mouse();
        KeyCode key = poll_key();
        if (key == KEY_ESC) {
            limit_mouse_to_screen();
            hide_cursor();
            restore_edges(0, drag.anchor_x, drag.anchor_y, drag.corner_x, drag.corner_y);
            return -1;
        }
        if (!pointer_at(drag.corner_x, drag.corner_y)) {
            hide_cursor();
            restore_edges(0, drag.anchor_x, drag.anchor_y, drag.corner_x, drag.corner_y);
            drag.anchor_x = mouse.mouse_x - w;
            drag.anchor_y = mouse.mouse_y - h;
            drag.corner_x = mouse.mouse_x;
            drag.corner_y = mouse.mouse_y;
            show_pointer_position(2, 71, drag.anchor_x, drag.anchor_y);
            save_edges(0, drag.anchor_x, drag.anchor_y, drag.corner_x, drag.corner_y);
            draw_rubber_rect(0);
        }
    } while (mouse.mouse_buttons != 2);
    wait_right_release();
    limit_mouse_to_screen();
    return 0;
}

namespace {

int drag_in_source_pane() {
    return drag_selection(view.view_left, view.view_top, view.select_right,
                          view.select_bottom);
}

// The items of "Entire_Image  Select_Area".
enum AreaItem : int { AREA_ENTIRE_IMAGE = 1, AREA_SELECT = 2 };

}  // namespace

void choose_work_area() {
    // Set first so that every early return, including leaving the menu, counts as given up; it is
    // cleared only once work_area has been filled.
    area_cancelled = true;
    int item = menu_choice(ML_AREA);
    if (item == AREA_ENTIRE_IMAGE) {
        if (!store_layout.image_present) {
            report_error(ERR_NO_IMAGE);
            return;
        }
        if (confirm()) {
            set_area_entire_image();
            area_cancelled = false;
        }
    } else if (item == AREA_SELECT) {
        if (!mouse.mouse_present) {
            report_error(ERR_MOUSE_REQUIRED);
            return;
        }
        if (drag_in_source_pane() != 0) return;
        if (confirm()) {
            set_area_from_selection();
            area_cancelled = false;
        }
        clear_message_area();
        // Removes the band whether or not the choice was confirmed; it stays visible while confirm
        // asks.
        restore_edges(0, drag.anchor_x, drag.anchor_y, drag.corner_x, drag.corner_y);
    }
}

// Unlike choose_work_area, this asks for no confirmation and leaves the band on the screen, where
// erase_selected_rect can remove it later.
void select_area_by_mouse() {
    area_cancelled = true;
    if (!mouse.mouse_present) {
        report_error(ERR_MOUSE_REQUIRED);
        return;
    }
    if (drag_in_source_pane() == 0) {
        set_area_from_selection();
        area_cancelled = false;
    }
}
