// File > Load > Curve and User_Filter, File > Save > Curve.
#include "commands/curve_files.h"

#include <cstdint>
#include <cstdio>

#include "curves/curves.h"
#include "ui/chooser.h"
#include "ui/dialogs.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "ui/messages.h"
#include "ui/screen.h"

namespace {

// The curve chosen by an item of the curve menu, with its file pattern.
struct CurveChoice {
    // Both the load and the save pass 256 with this pointer, so the array must hold 256 bytes.
    uint8_t* curve;
    // Points into curve_files, so a successful load updates the shared name in place.
    char* name;
    const char* pattern;
    const char* extension;
};

// The order must match items 1 to 4 of the curve menu: item 3 gives index 2, the .THR entry.
const CurveChoice CURVE_CHOICES[4] = {
    {remap_curve, curve_files.remap_name, "*.MAP", ".MAP"},
    {avg_curve, curve_files.avg_name, "*.AVG", ".AVG"},
    {thr_curve, curve_files.thr_name, "*.THR", ".THR"},
    {print_curve, curve_files.print_name, "*.PRT", ".PRT"},
};

// Null for an item outside 1 to 4, so both callers test the pointer before they ask for a file.
const CurveChoice* curve_choice(int item) {
    return item >= 1 && item <= 4 ? &CURVE_CHOICES[item - 1] : nullptr;
}

// Room for an 8.3 name: 12 characters and the terminator. A longer name is cut, and field must
// have at least 13 bytes.
void copy_name(char* field, const char* name) {
    std::snprintf(field, 13, "%s", name);
}

}  // namespace

void load_curve_command() {
    uint16_t result = 0;
    const CurveChoice* choice = curve_choice(menu_choice(ML_CURVES));
    if (choice) {
        int index = choose_file(choice->pattern);
        if (index >= 0) {
            copy_name(curve_files.chosen_file_name, chooser.file_name_table[index]);
            show_status(STATUS_LOADING);
            result = read_curve_file(curve_files.chosen_file_name, choice->curve, 256);
            // The curve's remembered name changes only after a read that returned 0.
            if (result == 0) copy_name(choice->name, curve_files.chosen_file_name);
        }
    }
    show_status(STATUS_BLANK);
    // result is still 0 when no curve or file was chosen, so leaving early reports no error.
    if (result) report_error(ERR_READING_FILE);
}

void load_user_filter_command() {
    int index = choose_file("*.FIL");
    if (index < 0) return;
    copy_name(curve_files.chosen_file_name, chooser.file_name_table[index]);
    if (read_filter_file(user_filter.values, 9, curve_files.chosen_file_name) == 0)
        copy_name(curve_files.user_filter_name, curve_files.chosen_file_name);
    // The scroll keys stay off while the matrix covers the panel area, and come back once what was
    // under it is restored.
    menu_state.scroll_keys_enabled = 0;
    save_panel_area();
    show_matrix(user_filter.values, 3, "%3d");
    show_message(MESSAGE_LINE_4, MESSAGE_COLUMN, "Press any key to continue");
    wait_key_or_button();
    hide_cursor();
    restore_panel_area();
    clear_message_area();
    menu_state.scroll_keys_enabled = 1;
}

void save_curve_command() {
    uint16_t result = 0;
    clear_message_area();
    const CurveChoice* choice = curve_choice(menu_choice(ML_CURVES));
    if (choice) {
        const char* typed = ask_file_name(8, choice->extension);
        // A cancelled prompt or a null name skips the write and leaves result at 0.
        if (chooser.prompt_result && typed) {
            char name[14];
            std::snprintf(name, sizeof name, "%s", typed);
            result = write_curve_file(choice->curve, 256, name);
        }
    }
    show_status(STATUS_BLANK);
    if (result) report_error(ERR_WRITING_FILE);
}
