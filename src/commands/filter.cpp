// Edit > Filter: Sharpen, Blur, Black_White, SpotRemove, SpotFill, Average,
// Edge and User_Filter, each asking for its settings and then the area.
#include "commands/filter.h"

#include <cstdio>

#include "commands/area_command.h"
#include "curves/curves.h"
#include "curves/editor.h"
#include "ui/dialogs.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "ui/messages.h"
#include "ui/screen.h"

// Drives the neighbourhood and spot filters: each item gathers its settings, then run_area_command
// asks for the area and runs the operation. Strengths, the edge threshold and the pattern indexes
// live in this shared state, so each dialog opens with the last choice. The dialogs write to the
// state first and the operation's settings are built from it afterwards, an order the commands
// depend on. Kernels and patterns are drawn over the panel area, which is saved before and
// restored after. The spot filters end by showing how many spots were changed.
FilterMenuState filter_menu_state;

namespace {

// The top of the slider for Sharpen, Blur and User_Filter, whose strengths start halfway, at 10.
constexpr int MAX_STRENGTH = 20;

enum FilterItem : int {
    FILTER_SHARPEN = 1,
    FILTER_BLUR = 2,
    FILTER_BLACK_WHITE = 3,
    FILTER_SPOT_REMOVE = 4,
    FILTER_SPOT_FILL = 5,
    FILTER_AVERAGE = 6,
    FILTER_EDGE = 7,
    FILTER_USER_FILTER = 8,
};

enum BlackWhiteItem : int {
    BLACK_WHITE_APPLY = 1,
    BLACK_WHITE_EDIT_AVG = 2,
    BLACK_WHITE_EDIT_THR = 3,
};

enum SpotItem : int {
    SPOT_OK = 1,
    SPOT_NEXT_FILTER = 2,
};

// The kernel panel, then the strength slider (Esc keeps the old strength).
void ask_strength(const int16_t* kernel, uint8_t& strength) {
    save_panel_area();
    show_matrix(kernel, 3, "%3d");
    // strength refers to the caller's field in filter_menu_state, so the answer is kept for the
    // next time as well as for this run.
    strength = uint8_t(ask_value(strength, 0, MAX_STRENGTH));
    restore_panel_area();
}

// An index other than 1 means the second pattern, and a kind other than SPOT_FILL means
// SpotRemove. The result refers to the shared pattern itself.
const SpotPattern& current_pattern(int kind) {
    const FilterMenuState& m = filter_menu_state;
    if (kind == SPOT_FILL) return m.fill_pattern_index == 1 ? fill_pattern_1 : fill_pattern_2;
    return m.remove_pattern_index == 1 ? remove_pattern_1 : remove_pattern_2;
}

// format must hold exactly one %lu, which the cast to unsigned long matches. The text is built in
// the shared message_buffer and cut if it does not fit.
void show_count(const char* format, uint32_t count) {
    std::snprintf(message_buffer, MESSAGE_BUFFER_SIZE, format, static_cast<unsigned long>(count));
    show_message_buffer(MESSAGE_LINE_3, MESSAGE_COLUMN);
    show_message(MESSAGE_LINE_4, MESSAGE_COLUMN, "Press any key to continue");
    wait_key_or_button();
}

void user_filter_command() {
    FilterMenuState& m = filter_menu_state;
    ask_strength(user_filter.values, m.user_filter_strength);
    UserFilterSettings settings;
    // The nine values are copied into the settings, so they carry the kernel just shown in the
    // panel.
    for (int i = 0; i < 9; ++i) settings.kernel[i] = user_filter.values[i];
    settings.strength = m.user_filter_strength;
    run_area_command(OperationId::USER_FILTER, settings);
}

}  // namespace

// Editing either curve returns to this menu, so both can be adjusted before Apply. Apply leaves
// it, even when the area choice was cancelled.
void black_white_menu() {
    for (int item; (item = menu_choice(ML_BLACK_WHITE)) != MENU_BACK;) {
        clear_message_area();
        if (item == BLACK_WHITE_APPLY) {
            run_area_command(OperationId::BLACK_WHITE, BlackWhiteSettings{avg_curve, thr_curve});
            return;
        }
        if (item == BLACK_WHITE_EDIT_AVG) edit_curve(CURVE_AVG);
        if (item == BLACK_WHITE_EDIT_THR) edit_curve(CURVE_THR);
    }
}

int gradient_menu() {
    switch (menu_choice(ML_GRADIENT)) {
        case GRADIENT_PLAIN: return GRADIENT_PLAIN;
        case GRADIENT_CELL: return GRADIENT_CELL;
        case GRADIENT_BW_THRESHOLD: {
            uint8_t& threshold = filter_menu_state.gradient_threshold;
            // Only the variant is returned; the threshold reaches filter_menu through the shared
            // state.
            threshold = uint8_t(ask_value(threshold, 0, 255));
            return GRADIENT_BW_THRESHOLD;
        }
        default: return GRADIENT_NONE;
    }
}

// The panel stays saved and the scroll keys off for the whole loop. Both ways out break to the
// same clean-up, so a new exit must not return directly.
bool spot_pattern_menu(int kind) {
    FilterMenuState& m = filter_menu_state;
    menu_state.scroll_keys_enabled = 0;
    save_panel_area();
    show_message(MESSAGE_LINE_4, MESSAGE_COLUMN, "[For Black/White Images]");
    bool chosen = false;
    for (;;) {
        // Drawn again on each pass, so NextFilter shows the other pattern at once.
        show_matrix(current_pattern(kind).values, 3, " %02X");
        const int item = menu_choice(ML_SPOT);
        if (item == SPOT_OK) {
            chosen = true;
            break;
        }
        if (item != SPOT_NEXT_FILTER) break;
        uint8_t& index = kind == SPOT_FILL ? m.fill_pattern_index : m.remove_pattern_index;
        // Switches between 1 and 2. The new index stays even if the menu is then left without Ok.
        index = index == 1 ? 2 : 1;
    }
    clear_message_area();
    restore_panel_area();
    menu_state.scroll_keys_enabled = 1;
    return chosen;
}

void spot_remove_command() {
    if (!spot_pattern_menu(SPOT_REMOVE)) return;
    // Looked up after the menu has closed, because NextFilter may have changed the index.
    const SpotRemoveSettings settings{current_pattern(SPOT_REMOVE)};
    const auto result = run_area_command(OperationId::SPOTREMOVE, settings);
    // Empty when the area choice was cancelled, and then no count is shown. An operation stopped
    // with Esc still has a result, so its count appears.
    if (result) show_count("%lu Spot(s) Removed", result->changed);
}

void spot_fill_command() {
    if (!spot_pattern_menu(SPOT_FILL)) return;
    const auto result =
        run_area_command(OperationId::SPOTFILL, SpotFillSettings{current_pattern(SPOT_FILL)});
    if (result) show_count("%lu Spot(s) Filled", result->changed);
}

void filter_menu() {
    FilterMenuState& m = filter_menu_state;
    for (;;) {
        clear_menu_line();
        show_status(STATUS_BLANK);
        show_menu_line(menu_state.line_blocks[ML_FILTER]);
        clear_message_area();
        const int item = select_menu(menu_descriptor(ML_FILTER));
        clear_message_area();
        switch (item) {
            case FILTER_SHARPEN:
                // Comes before the settings are built, as it may change the strength they take.
                // Esc on the slider keeps the old strength and still goes on to the area.
                ask_strength(sharpen_kernel, m.sharpen_strength);
                run_area_command(OperationId::SHARPEN, StrengthSettings{m.sharpen_strength});
                break;
            case FILTER_BLUR:
                ask_strength(blur_kernel, m.blur_strength);
                run_area_command(OperationId::BLUR, StrengthSettings{m.blur_strength});
                break;
            case FILTER_BLACK_WHITE: black_white_menu(); break;
            case FILTER_SPOT_REMOVE: spot_remove_command(); break;
            case FILTER_SPOT_FILL: spot_fill_command(); break;
            case FILTER_AVERAGE: run_area_command(OperationId::AVERAGE, NoSettings{}); break;
            case FILTER_EDGE:
                // Leaving the Edge menu gives 0, which skips the operation. m refers to the live
                // state, so a threshold just set in that menu is the one passed on.
                if (const int variant = gradient_menu())
                    run_area_command(OperationId::EDGE,
                                     GradientSettings{variant, m.gradient_threshold});
                break;
            case FILTER_USER_FILTER: user_filter_command(); break;
            case MENU_BACK: return;
            default: break;
        }
    }
}
