// The two panel views of the Display menu. Both show a block of stored
// pixels around the pointer in a panel on the half of the image window away
// from the pointer; the magnified view can also paint single pixels.
#include "display/zoom_view.h"

#include <cstddef>

#include "core/state.h"
#include "display/render.h"
#include "display/selection.h"
#include "display/zoom_draw.h"
#include "store/layout.h"
#include "store/row_store.h"
#include "ui/dialogs.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "ui/messages.h"
#include "ui/screen.h"
#include "ui/shown.h"
#include "view/view_layout.h"

uint8_t zoom_edit_value = 128;
uint32_t zoom_row_limit = 0;
PaintHooks paint_hooks;

namespace {

constexpr int READOUT_ROW = 2;
constexpr int READOUT_COLUMN = 71;

struct PanelView {
    PanelKind kind;
    int f;  // the cells' width: the magnification, or the data view's cells
    uint32_t columns, rows;
    uint32_t grid_offset;

    PanelSide side = PANEL_RIGHT;
    PanelPlace place{};
    bool edit = false;
    bool painted = false;
    uint32_t centre_column = 0, centre_row = 0;
    int grid_x = 0, grid_y = 0;

    size_t stride() const { return size_t(columns) + 1; }
    uint32_t first_column() const { return uint32_t(centre_column - columns / 2); }
    uint32_t first_row() const { return uint32_t(centre_row - rows / 2); }
};

uint32_t row_limit() {
    const uint32_t store = store_layout.store_rows;
    return zoom_row_limit != 0 && zoom_row_limit < store ? zoom_row_limit : store;
}

// Saves the screen under the panel's place and draws the empty panel there.
void open_panel(PanelView& v, PanelSide side) {
    v.side = side;
    v.place = panel_place(v.kind, side);
    const PanelPlace& p = v.place;
    hide_cursor();
    save_screen_block(p.save_x1, p.save_y1, p.save_x2, p.save_y2, buffers.screen_save_block);
    frame_box(p.frame_x1, p.frame_y1, p.frame_x2, p.frame_y2, 2, background_color);
    if (v.kind == DATA_PANEL)
        draw_outlines(p.draw_x - 2, view.view_top - 2, p.draw_x + 175, view.view_top + 385,
                      foreground_color, 2);
    v.grid_x = p.draw_x + v.grid_offset;
    v.grid_y = view.view_top + v.grid_offset;
}

// Puts the saved screen back where it was taken from.
void close_panel(const PanelView& v) {
    hide_cursor();
    put_screen_block(v.place.save_x1, v.place.save_y1, buffers.screen_save_block);
}

// The pointer's range while navigating: the block around it stays inside the
// shown part of the store.
void confine_for_navigation(const PanelView& v) {
    const int half_x = v.columns / 2, half_y = v.rows / 2;
    int bottom = view.select_bottom;
    const int last_row_y = view.view_top + int(row_limit()) - 1 - int(image_view.scroll_y);
    if (last_row_y < bottom) bottom = last_row_y;
    set_mouse_limits(view.view_left + half_x, view.view_top + half_y, view.view_right - half_x,
                     bottom - half_y);
}

// Every pixel of every cell, and no grid line outside them.
void confine_to_grid(const PanelView& v) {
    const int first = zoom_has_grid(v.f) ? 1 : 0;
    set_mouse_limits(v.grid_x + first, v.grid_y + first, v.grid_x + v.f * v.columns - 1,
                     v.grid_y + v.f * v.rows - 1);
}

// Only the shown columns are read: the byte after them may lie past the
// end of the row (or of the store), and is never shown.
void read_block(const PanelView& v) {
    uint8_t* block = buffers.scratch_buffer;
    for (uint32_t i = 0; i < v.rows; ++i) {
        uint8_t* row = block + i * v.stride();
        store_read_row(row, v.columns, uint32_t(v.first_row()) + i, v.first_column());
        row[v.columns] = 0;
    }
}

void show_centre(const PanelView& v, bool both_rows) {
    const int x = v.centre_column, y = int(v.centre_row) - store_layout.top_row;
    if (both_rows) show_image_position(READOUT_ROW, READOUT_COLUMN, 1, x, y);
    show_image_position(READOUT_ROW + 1, READOUT_COLUMN, 1, x, y);
}

void draw_block(const PanelView& v) {
    hide_cursor();
    if (v.kind == DATA_PANEL) {
        show_centre(v, false);
        draw_data_table(buffers.scratch_buffer, v.rows, v.columns, v.place.draw_x, view.view_top,
                        DATA_CELL_WIDTH, DATA_CELL_HEIGHT);
        return;
    }
    show_centre(v, true);
    show_status(STATUS_WORKING);
    draw_magnified(buffers.scratch_buffer, v.rows, v.grid_x, v.grid_y, v.f, v.columns);
    show_status(STATUS_BLANK);
}

void end_stroke() {
    if (paint_hooks.stroke_end) paint_hooks.stroke_end();
}

struct Cell {
    int column, row;
};

Cell cell_under_pointer(const PanelView& v) {
    return {zoom_cell_at(mouse.mouse_x - v.grid_x, v.f, v.columns),
            zoom_cell_at(mouse.mouse_y - v.grid_y, v.f, v.rows)};
}

// One painted pixel: its scratch byte, its cell, the shown part of its store
// row, and its place in the window. A place hidden by the panel is not drawn
// over the panel; it goes into the saved screen instead, which is put back
// when the panel moves away or closes.
void paint_cell(PanelView& v) {
    hide_cursor();
    const Cell c = cell_under_pointer(v);
    uint8_t* row = buffers.scratch_buffer + size_t(c.row) * v.stride();
    row[c.column] = zoom_edit_value;
    draw_magnified(row + c.column, 1, v.grid_x + c.column * v.f, v.grid_y + c.row * v.f, v.f, 1);
    const uint32_t store_row = uint32_t(v.first_row()) + uint32_t(c.row);
    // One stroke, press to release, is one change to undo.
    if (paint_hooks.before_paint) paint_hooks.before_paint(StoreRect{v.first_column(), v.columns, store_row, 1});
    store_write_row(row, v.columns, store_row, v.first_column());

    const int x = view.view_left + v.first_column() + c.column - image_view.scroll_x;
    const int y = view.view_top + int(store_row) - image_view.scroll_y;
    const int colour = zoom_edit_value / 16;
    if (!panel_covers(v.place, x, y)) fill_rect(x, y, x, y, colour);
    set_block_pixel(buffers.screen_save_block, x - v.place.save_x1, y - v.place.save_y1, colour);
    v.painted = true;
}

void show_pointer_position(const PanelView& v) {
    int x, y;
    if (v.edit) {
        const Cell c = cell_under_pointer(v);
        x = v.first_column() + c.column;
        y = v.first_row() + c.row;
    } else {
        x = image_view.scroll_x + mouse.mouse_x - view.view_left;
        y = image_view.scroll_y + mouse.mouse_y - view.view_top;
    }
    show_image_position(READOUT_ROW, READOUT_COLUMN, 1, x, y - store_layout.top_row);
}

// Tab in edit mode: the slider for the gray value, then back to the grid at
// the same place with the buttons taken as released.
void change_gray_value(const PanelView& v) {
    const int kept_x = mouse.mouse_x, kept_y = mouse.mouse_y;
    hide_cursor();
    zoom_edit_value = uint8_t(ask_value(zoom_edit_value, 0, 255));
    confine_to_grid(v);
    flush_keys();
    mouse.mouse_buttons = 0;
    set_mouse_position(kept_x, kept_y);
    mouse.mouse_x = uint16_t(kept_x);
    mouse.mouse_y = uint16_t(kept_y);
}

void toggle_mode(PanelView& v) {
    if (v.edit) {
        confine_for_navigation(v);
        hide_cursor();
        show_caption(ML_SPACEBAR_EDIT);
        v.edit = false;
    } else {
        confine_to_grid(v);
        hide_cursor();
        show_caption(ML_TAB_CHANGE);
        v.edit = true;
    }
}

// The pointer's centre in store terms while navigating, and the side the
// panel belongs on: away from the half of the window the centre is in.
PanelSide take_centre(PanelView& v) {
    v.centre_column = uint32_t(int64_t(image_view.scroll_x) + mouse.mouse_x - view.view_left);
    v.centre_row = uint32_t(int64_t(image_view.scroll_y) + mouse.mouse_y - view.view_top);
    return v.centre_column > image_view.scroll_x + view.pane_width / 2 ? PANEL_LEFT
                                                                         : PANEL_RIGHT;
}

void run_panel_view(PanelView& v, int caption) {
    show_caption(caption);
    clear_message_area();
    open_panel(v, PANEL_RIGHT);
    confine_for_navigation(v);
    const int start_x = view.view_left + v.columns / 2, start_y = view.view_top + v.rows / 2;
    set_mouse_position(start_x, start_y);
    mouse.mouse_x = uint16_t(start_x);
    mouse.mouse_y = uint16_t(start_y);

    // The block at the start is shown at once, before any input is taken:
    // edit mode always finds the block it paints in the scratch buffer.
    take_centre(v);
    read_block(v);
    draw_block(v);

    bool redraw = false;
    int last_x = start_x, last_y = start_y;
    const WaitingFor waiting(platform::UiWait::ZOOM_VIEW);
    for (;;) {
        show_cursor();
        read_mouse();
        const KeyCode key = poll_key();
        if (!mouse.mouse_present) {
            mouse.mouse_x = uint16_t(start_x);
            mouse.mouse_y = uint16_t(start_y);
        }
        int buttons = mouse.mouse_buttons;
        if (key == KEY_ESC) break;
        if (key == KEY_TAB && v.edit) {
            change_gray_value(v);
            buttons = 0;
        }
        const bool left = (buttons & 1) != 0;
        if (!left) end_stroke();
        if (mouse.mouse_x != last_x || mouse.mouse_y != last_y) {
            last_x = mouse.mouse_x;
            last_y = mouse.mouse_y;
            show_pointer_position(v);
            redraw = true;
        }
        if (!v.edit) {
            // The block is read and drawn in the same pass, so the panel always
            // shows the block that edit mode will paint in.
            if (left) {
                const PanelSide side = take_centre(v);
                if (side != v.side) {
                    close_panel(v);
                    open_panel(v, side);
                    redraw = true;
                }
                read_block(v);
                if (redraw) draw_block(v);
                redraw = false;
            }
            // The pointer moves into the grid; the next pass takes it there.
            if (key == KEY_SPACE && v.kind == ZOOM_PANEL) toggle_mode(v);
        } else if (key == KEY_SPACE) {
            toggle_mode(v);
        } else if (left && redraw) {
            paint_cell(v);
            redraw = false;
        }
        if (!mouse.mouse_present) {
            report_error(ERR_MOUSE_REQUIRED);
            break;
        }
        if (buttons == 2) break;
    }
    end_stroke();
    wait_right_release();
    hide_cursor();
    limit_mouse_to_screen();
    clear_message_area();
    close_panel(v);
    // Painted pixels are in the saved screen already; redrawing the window
    // from the store makes sure it shows every one of them.
    if (v.painted) {
        shell.image_dirty = 1;
        redraw_view();
    }
}

}  // namespace

void zoom_view(int f) {
    const ZoomGeometry g = zoom_geometry(f);
    PanelView v{ZOOM_PANEL, f == 2 || f == 4 || f == 8 ? f : 16, g.columns, g.rows, g.grid_offset};
    run_panel_view(v, ML_SPACEBAR_EDIT);
}

void data_view() {
    PanelView v{DATA_PANEL, DATA_CELL_WIDTH, DATA_COLUMNS, DATA_ROWS, 0};
    run_panel_view(v, ML_SELECT_POINT);
}
