// Edit > Data: Negative, Remap_Gray, Insert, BitAND, BitOR and Equalize.
#include "commands/data.h"

#include "commands/area_command.h"
#include "curves/curves.h"
#include "curves/editor.h"
#include "store/layout.h"
#include "ui/dialogs.h"
#include "ui/menus.h"
#include "ui/messages.h"
#include "ui/screen.h"

// Runs a menu loop that turns each item into one operation over an area the user picks. Insert,
// BitAND and BitOR first ask for a byte, which is kept in the shared state and offered again the
// next time. The settings then go through run_area_command, which asks for the area and redraws
// it. Remap_Gray has a menu of its own, where the curve can be edited before it is applied.
DataMenuState data_menu_state;

namespace {

// These are the item numbers select_menu returns for the Data line, so they must follow its order.
enum DataItem : int {
    DATA_NEGATIVE = 1,
    DATA_REMAP_GRAY = 2,
    DATA_INSERT = 3,
    DATA_BIT_AND = 4,
    DATA_BIT_OR = 5,
    DATA_EQUALIZE = 6,
};

enum RemapItem : int {
    REMAP_APPLY = 1,
    REMAP_EDIT_CURVE = 2,
};

// The slider's limits are those of the byte its answer is narrowed to.
uint8_t ask_byte(uint8_t current) { return uint8_t(ask_value(current, 0, 255)); }

void run_point(OperationId id, uint8_t value) {
    PointSettings settings;
    settings.value = value;
    run_area_command(id, settings);
}

}  // namespace

// Editing comes back to this menu, so a curve can be changed and then applied. Apply leaves it,
// even when the area choice was cancelled.
void remap_gray_menu() {
    for (int item; (item = menu_choice(ML_REMAP)) != MENU_BACK;) {
        clear_message_area();
        if (item == REMAP_APPLY) {
            PointSettings settings;
            settings.table = remap_curve;
            run_area_command(OperationId::REMAP_GRAY, settings);
            return;
        }
        if (item == REMAP_EDIT_CURVE) edit_curve(CURVE_REMAP);
    }
}

void data_menu() {
    DataMenuState& m = data_menu_state;
    for (;;) {
        clear_menu_line();
        show_menu_line(menu_state.line_blocks[ML_DATA]);
        show_status(STATUS_BLANK);
        const int item = select_menu(menu_descriptor(ML_DATA));
        clear_message_area();
        switch (item) {
        case MENU_BACK: return;
        case DATA_NEGATIVE: run_point(OperationId::NEGATIVE, 0); break;
        case DATA_REMAP_GRAY: remap_gray_menu(); break;
        case DATA_INSERT:
            // Stored before the area is chosen, so the value is remembered even if that choice is
            // cancelled.
            m.insert_value = ask_byte(m.insert_value);
            run_point(OperationId::INSERT, m.insert_value);
            break;
        case DATA_BIT_AND:
            m.and_mask = ask_byte(m.and_mask);
            run_point(OperationId::BIT_AND, m.and_mask);
            break;
        case DATA_BIT_OR:
            m.or_mask = ask_byte(m.or_mask);
            run_point(OperationId::BIT_OR, m.or_mask);
            break;
        case DATA_EQUALIZE:
            if (store_layout.image_present) {
                run_area_command(OperationId::EQUALIZE, NoSettings{});
            } else {
                report_error(ERR_NO_IMAGE);
                clear_message_area();
            }
            break;
        default: break;
        }
    }
}
