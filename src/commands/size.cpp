// Edit > Size: Resize_Area scales a selected rectangle to a dragged size;
// Reduce_All asks for both factors and shrinks the whole image.
#include "commands/size.h"

#include <algorithm>

#include "commands/area_command.h"
#include "core/state.h"
#include "display/render.h"
#include "display/selection.h"
#include "store/layout.h"
#include "ui/dialogs.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "ui/messages.h"
#include "ui/screen.h"

// Holds the reduce factors between uses of the menu, so the sliders start from the last answers.
SizeMenuState size_menu_state;

namespace {

enum SizeItem : int {
    SIZE_RESIZE_AREA = 1,
    SIZE_REDUCE_ALL = 2,
};

// Factors count sixteenths of the full size: 6 is 37.5 percent and 16 is 100 percent.
constexpr int FACTOR_MIN = 6, FACTOR_FULL = 16;

// Two frames can be on the screen, the selection and the dragged size. Giving up the drag erases
// the first here; No and Yes erase both.
void resize_command() {
    select_area_by_mouse();
    if (area_cancelled) return;
    const SelectionRect& s = selection;
    if (drag_new_size(s.sel_left, s.sel_top, view.select_right,
                      view.select_bottom) == -1) {
        erase_selected_rect();
        return;
    }
    if (!confirm()) {
        erase_new_size_rect();
        erase_selected_rect();
        return;
    }
    prepare_result_half();
    clear_message_area();
    erase_new_size_rect();
    erase_selected_rect();
    show_status(STATUS_WORKING);
    // The new size in whole pixels, from the dragged corner.
    ResizeSettings settings;
    // Both corners belong to the rectangle, hence the 1 added: left 100 and corner 149 give 50. A
    // corner dragged to 90 would give -9 and becomes 1, which also keeps the unsigned cast from
    // wrapping. The erase calls above run first, so they must leave drag and selection as they
    // are.
    settings.new_width = uint32_t(std::max(1, drag.corner_x - s.sel_left + 1));
    settings.new_depth = uint32_t(std::max(1, drag.corner_y - s.sel_top + 1));
    run_operation(OperationId::RESIZE_AREA, work_area_rect(), settings);
    show_status(STATUS_BLANK);
    hide_cursor();
    show_result_pane();
}

// Both factors on the slider, shown in percent (8 as 50 %); Esc keeps a
// factor. False when the user answers No.
bool ask_reduce_factors(ReduceSettings& reduce) {
    // The number format is shared by the whole program, so it is put back before the question.
    // set_number_format follows each assignment.
    const uint8_t old_format = number_format;
    number_format = FORMAT_PERCENT;
    set_number_format();
    show_caption(ML_SELECT_WIDTH);
    reduce.width_factor =
        uint16_t(ask_value(int16_t(reduce.width_factor), FACTOR_MIN, FACTOR_FULL));
    show_caption(ML_SELECT_DEPTH);
    reduce.depth_factor =
        uint16_t(ask_value(int16_t(reduce.depth_factor), FACTOR_MIN, FACTOR_FULL));
    number_format = old_format;
    set_number_format();
    // The factors are already written through the reference by now: No stops the reduction but
    // keeps them for next time.
    return confirm();
}

void reduce_all_command() {
    if (!ask_reduce_factors(size_menu_state.reduce)) return;
    // work_area_rect reads work_area, so the whole image has to be set as the area first.
    set_area_entire_image();
    run_operation(OperationId::REDUCE_ALL, work_area_rect(), size_menu_state.reduce);
    hide_cursor();
    // Both flags are set before redraw_view because the reduction can change the image's size as
    // well as its pixels.
    shell.layout_dirty = 1;
    shell.image_dirty = 1;
    redraw_view();
}

}  // namespace

void size_menu() {
    for (;;) {
        clear_menu_line();
        show_menu_line(menu_state.line_blocks[ML_SIZE]);
        show_status(STATUS_BLANK);
        clear_message_area();
        switch (select_menu(menu_descriptor(ML_SIZE))) {
            case SIZE_RESIZE_AREA: resize_command(); break;
            case SIZE_REDUCE_ALL: reduce_all_command(); break;
            case MENU_BACK: return;
            default: break;
        }
    }
}
