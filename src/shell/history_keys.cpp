// Undo, redo, help and the close request, taken in the menu lines of the
// menu tree while no command has started; the window title kept true.
#include "shell/history_keys.h"

#include <algorithm>
#include <vector>

#include "display/render.h"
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

// The confirmation File > Exit asks; No puts the menu line back as it was
// (its highlight and the block saved under it included).
void ask_before_closing() {
    std::vector<uint8_t> line(platform::block_bytes(0, 0, 639, 15));
    platform::save_block(0, 0, 639, 15, line.data());
    const size_t kept_size = screen_block_capacity(screen_blocks.menu_highlight);
    std::vector<uint8_t> kept(screen_blocks.menu_highlight, screen_blocks.menu_highlight + kept_size);
    const bool yes = confirm();
    if (yes) exit_normally();
    std::copy(kept.begin(), kept.end(), screen_blocks.menu_highlight);
    platform::put_block(0, 0, line.data());
}

void show_step(const char* name, int done, int nothing) {
    if (!name) return show_history_message(nothing);
    if (last_step_was_whole()) shell.layout_dirty = 1;
    shell.image_dirty = 1;
    redraw_view();
    show_history_message(done, name);
}

bool take_key(uint16_t key, const MenuDescriptor& line) {
    refresh_window_state();
    if (key == KEY_F1) {
        show_help_screen();
        return true;
    }
    if (!in_menu_tree(line)) return false;
    if (platform::take_close_request()) {
        ask_before_closing();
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
    platform::set_window_title(window_title_text(store_layout.image_present, image_file_name, unsaved));
    platform::set_close_needs_asking(unsaved);
}

void undo_command() {
    // With no memory for undo there never is anything: say why.
    if (history_budget() == 0) return show_history_message(HISTORY_UNDO_OFF);
    show_step(undo_change(), HISTORY_UNDONE, HISTORY_NOTHING_TO_UNDO);
}
void redo_command() { show_step(redo_change(), HISTORY_REDONE, HISTORY_NOTHING_TO_REDO); }
