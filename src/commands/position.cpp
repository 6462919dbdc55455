// Edit > Position: Rotate and Mirror over a chosen area; the copies over a
// selected area moved to its place with the mouse.
#include "commands/position.h"

#include "commands/area_command.h"
#include "core/state.h"
#include "display/render.h"
#include "display/selection.h"
#include "store/layout.h"
#include "ui/dialogs.h"
#include "ui/menus.h"
#include "ui/messages.h"
#include "ui/screen.h"
#include "view/view_layout.h"

namespace {

enum PositionItem : int {
    POSITION_ROTATE = 1,
    POSITION_MIRROR = 2,
    POSITION_COPY = 3,
    POSITION_XOR_COPY = 4,
    POSITION_AND_COPY = 5,
    POSITION_OR_COPY = 6,
};

// A mode other than XOR, AND or OR becomes a plain copy. The caller also puts the same mode into
// the settings, so the two agree.
OperationId copy_operation(int mode) {
    switch (mode) {
        case COMBINE_XOR: return OperationId::XOR_COPY;
        case COMBINE_AND: return OperationId::AND_COPY;
        case COMBINE_OR: return OperationId::OR_COPY;
        default: return OperationId::COPY;
    }
}

}  // namespace

// The steps pass their results through shared state: the selection leaves the source in work_area
// and the drag leaves the moved frame in drag. The image is untouched until Yes.
void copy_command(int mode) {
    select_area_by_mouse();
    if (area_cancelled) return;
    if (drag_moved_area() == -1) return;
    // Reads drag when called, so drag must still hold the corners of the frame on the screen. Both
    // answers to the question use it.
    auto erase_moved = [] {
        restore_edges(0, drag.anchor_x, drag.anchor_y, drag.corner_x, drag.corner_y);
    };
    if (!confirm()) {
        erase_moved();
        return;
    }
    clear_message_area();
    erase_moved();
    CopySettings settings;
    // From screen to image position: take off the pane's origin, add the scroll. With anchor_x
    // 110, view_left 10 and scroll_x 200, dest_x is 300.
    settings.dest_x = uint32_t(drag.anchor_x - view.view_left + image_view.scroll_x);
    settings.dest_y = uint32_t(drag.anchor_y - view.view_top) + image_view.scroll_y;
    settings.mode = mode;
    show_status(STATUS_WORKING);
    run_operation(copy_operation(mode), work_area_rect(), settings);
    if (store_layout.preview_mode) {
        show_result_pane();
    } else {
        // Only the rows under the copy are drawn again. Taking scroll_y off gives the row within
        // the view: dest_y 140 with scroll_y 100 starts at 40.
        const uint32_t pane = uint32_t(view.pane_width);
        draw_rows(uint32_t(settings.dest_y - image_view.scroll_y), work_area.area_depth, 1, pane,
                  pane, image_view.scroll_x, image_view.scroll_y,
                  uint32_t(view.result_pane_left));
    }
}

// The menu line is shown anew on each pass, and a cancelled command simply comes back to it. Only
// MENU_BACK leaves.
void position_menu() {
    for (;;) {
        clear_menu_line();
        show_menu_line(menu_state.line_blocks[ML_POSITION]);
        show_status(STATUS_BLANK);
        clear_message_area();
        switch (select_menu(menu_descriptor(ML_POSITION))) {
            case POSITION_ROTATE: run_area_command(OperationId::ROTATE, NoSettings{}); break;
            case POSITION_MIRROR: run_area_command(OperationId::MIRROR, NoSettings{}); break;
            // The item order is not the mode order: XORCopy is mode 3, ANDCopy 2.
            case POSITION_COPY: copy_command(COMBINE_COPY); break;
            case POSITION_XOR_COPY: copy_command(COMBINE_XOR); break;
            case POSITION_AND_COPY: copy_command(COMBINE_AND); break;
            case POSITION_OR_COPY: copy_command(COMBINE_OR); break;
            case MENU_BACK: return;
            default: break;
        }
    }
}
