// Options > Preview_Mode: splits the window into a source and a result pane
// and the store into two halves, or joins them again.
#include "display/preview.h"

#include "core/state.h"
#include "view/view_layout.h"
#include "store/layout.h"
#include "store/row_store.h"
#include "ui/menus.h"
#include "ui/messages.h"
#include "ui/screen.h"

namespace {

// The items of "On    Off".
enum OnOffItem : int { ITEM_ON = 1, ITEM_OFF = 2 };

}  // namespace

void preview_mode_command() {
    int item = menu_choice(ML_ON_OFF);
    uint8_t was_on = store_layout.preview_mode;
    if (item == ITEM_ON) {
        store_layout.preview_mode = 1;
        show_status(STATUS_WORKING);
        apply_layout();
        prepare_result_half();
        if (!was_on) shell.layout_dirty = 1;
    } else if (item == ITEM_OFF) {
        store_layout.preview_mode = 0;
        show_status(STATUS_WORKING);
        image_view.scroll_x = 0;
        apply_layout();
        if (was_on) {
            clear_rows_from(uint32_t(store_layout.store_rows / 2));
            shell.layout_dirty = 1;
        }
    }
    update_scroll_limits();
}
