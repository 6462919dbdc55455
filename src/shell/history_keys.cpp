// Undo, redo, help and the close request, taken in the menu lines of the
// menu tree while no command has started; the window title kept true.
#include "shell/history_keys.h"

#include <algorithm>
#include <string>
#include <vector>

#include "display/render.h"
#include "display/zoom_view.h"
#include "history/undo.h"
#include "pcx/pcx_reader.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "store/layout.h"
#include "ui/dialogs.h"
#include "ui/help.h"
#include "ui/menus.h"
#include "ui/messages.h"
#include "ui/screen.h"
#include "ui/shown.h"

namespace {

// The menu lines where a key may change the image: those that choose a
// command, not those a command asks in (Yes/No, the area, a setting).
constexpr int MENU_TREE_LINES[] = {
    ML_MAIN, ML_FILE, ML_LOAD, ML_LOAD_IMAGE, ML_SAVE, ML_ZOOM, ML_ZOOM_IN, ML_ZOOM_FACTOR,
    ML_EDIT, ML_DATA, ML_REMAP, ML_FILTER, ML_BLACK_WHITE, ML_GRADIENT, ML_SIZE, ML_POSITION,
    ML_DITHER, ML_PRINT, ML_OPTIONS, ML_CURVES,
};

bool in_menu_tree(const MenuDescriptor& line) {
    // A line whose screen holds a panel or a plot over the image turns the
    // scroll keys off; the window is not redrawn under it.
    if (!menu_state.scroll_keys_enabled) return false;
    for (int id : MENU_TREE_LINES)
        if (&line == &menu_descriptor(id)) return true;
    return false;
}

// The image's name as the title shows it, without the field's blanks.
std::string shown_name() {
    const char* saved_as = history_shown_name();
    std::string n = saved_as ? saved_as : image_file_name;
    while (!n.empty() && n.back() == ' ') n.pop_back();
    return n;
}

// The confirmation File > Exit asks, with the question written above it;
// No puts the menu line back as it was (its highlight and the block saved
// under it included) and clears the question.
void ask_before_closing(const MenuDescriptor& menu) {
    std::vector<uint8_t> line(platform::block_bytes(0, 0, 639, 15));
    platform::save_block(0, 0, 639, 15, line.data());
    const size_t kept_size = screen_block_capacity(screen_blocks.menu_highlight);
    std::vector<uint8_t> kept(screen_blocks.menu_highlight, screen_blocks.menu_highlight + kept_size);
    show_close_question(shown_name().c_str());
    const bool yes = confirm();
    if (yes) exit_normally();
    clear_message_area();
    std::copy(kept.begin(), kept.end(), screen_blocks.menu_highlight);
    platform::put_block(0, 0, line.data());
    // The menu line is back: so is the record of what it shows.
    for (int id = 0; id < MENU_LINE_COUNT; ++id)
        if (&menu_descriptor(id) == &menu) note_menu_line_shown(menu_state.line_blocks[id]);
}

void show_step(const char* name, int done, int nothing) {
    if (!name) return show_history_message(nothing);
    if (last_step_was_whole()) shell.layout_dirty = 1;
    shell.image_dirty = 1;
    redraw_view();
    show_history_message(done, name);
}

// Preview mode fences the history when it starts: its operations write
// only the result half and are not kept, so undo must not reach past them
// into the changes before it. Zoom_In suspends preview mode while its views
// paint the source: that is still preview mode here. Every change is made
// from a menu line, which calls this before and after.
void follow_preview_mode() {
    const bool on = store_layout.preview_mode || zoom_row_limit != 0;
    if (on && !history_fence_set()) history_set_fence();
    if (!on && history_fence_set()) history_clear_fence();
}

bool take_key(uint16_t key, const MenuDescriptor& line) {
    follow_preview_mode();
    refresh_window_state();
    if (key == KEY_F1) {
        show_help_screen();
        return true;
    }
    if (!in_menu_tree(line)) return false;
    if (platform::take_close_request()) {
        ask_before_closing(line);
        return true;
    }
    if (key == 0) return false;
    clear_history_message();
    if (key == KEY_CTRL_Z) {
        undo_command();
        return true;
    }
    if (key == KEY_CTRL_Y) {
        redo_command();
        return true;
    }
    return false;
}

}  // namespace

void install_history_keys() {
    history_set_name_field(image_file_name, sizeof image_file_name);
    menu_state.key_hook.take_key = take_key;
}

std::string window_title_text(bool image_present, const char* name, bool unsaved) {
    std::string title = "Quillora";
    if (!image_present) return title;
    std::string n = name ? name : "";
    while (!n.empty() && n.back() == ' ') n.pop_back();
    if (!n.empty()) title += " - " + n;
    if (unsaved) title += " *";
    return title;
}

void refresh_window_state() {
    const bool unsaved = store_layout.image_present && history_unsaved();
    platform::set_window_title(window_title_text(store_layout.image_present, shown_name().c_str(), unsaved));
    platform::set_close_needs_asking(unsaved);
}

// With no memory for undo there never is anything: say why. In preview
// mode both keys reach only what was done since it began.
void undo_command() {
    if (history_budget() == 0) return show_history_message(HISTORY_UNDO_OFF);
    show_step(undo_change(), HISTORY_UNDONE,
              history_fence_set() ? HISTORY_NOTHING_IN_PREVIEW : HISTORY_NOTHING_TO_UNDO);
}
void redo_command() {
    show_step(redo_change(), HISTORY_REDONE,
              history_fence_set() ? HISTORY_NOTHING_IN_PREVIEW : HISTORY_NOTHING_TO_REDO);
}
