// The record of what the interface shows and waits on, and the seam through
// which scripted runs read it and learn which keys make a choice.
#include "ui/shown.h"

#include <cstring>
#include <utility>
#include <sstream>

#include "platform/keys.h"
#include "ui/chooser.h"
#include "ui/dialogs.h"

namespace {

using platform::UiWait;

constexpr int TEXT_COLUMNS = 80;
constexpr int CELL_WIDTH = 8, CELL_HEIGHT = 16;

struct Shown {
    UiWait waiting = UiWait::NONE;
    const MenuDescriptor* menu = nullptr;  // the line select_menu waits on
    int highlighted = 0;
    int menu_line = ML_BLANK;  // the line last put on the menu line; -1: another block
    char message_rows[2][TEXT_COLUMNS + 1] = {};
    int slider_value = 0, slider_minimum = 0, slider_maximum = 0;
    int list_count = 0, list_top = 0, list_selected = -1, list_visible = 0, list_top_limit = 0;

    Shown() {
        for (auto& row : message_rows) std::memset(row, ' ', TEXT_COLUMNS);
    }
};

Shown shown;

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The menu line a descriptor belongs to: select_menu is handed the table's
// own descriptors; a copy is matched against the line on the screen.
int line_of(const MenuDescriptor* menu) {
    if (!menu) return -1;
    for (int line = 0; line < MENU_LINE_COUNT; ++line)
        if (&menu_descriptor(line) == menu) return line;
    if (shown.menu_line >= 0 && menu_descriptor(shown.menu_line) == *menu) return shown.menu_line;
    return -1;
}

UiWait waiting_now() { return shown.waiting; }

void describe(platform::UiShown& out) {
    out.waiting = shown.waiting;
    if (shown.waiting == UiWait::MENU || shown.waiting == UiWait::YES_NO) {
        const int line = line_of(shown.menu);
        if (line >= 0) out.menu_items = menu_items_of(line);
        out.top_menu = line == ML_MAIN;
    }
    if (shown.menu_line >= 0) out.menu_line = trimmed(menu_text[shown.menu_line]);
    for (int i = 0; i < 2; ++i) out.message_lines[i] = trimmed(shown.message_rows[i]);
    if (shown.waiting == UiWait::CHOOSER)
        for (int i = 0; i < shown.list_count; ++i)
            out.list_names.emplace_back(chooser.file_name_table[i]);
    if (shown.waiting == UiWait::SLIDER)
        for (int v = shown.slider_minimum; v <= shown.slider_maximum; ++v)
            out.slider_steps.push_back(slider_number(v));
}

void repeat(std::vector<uint16_t>& keys, KeyCode key, int times) {
    for (int i = 0; i < times; ++i) keys.push_back(key);
}

// select_menu: Right from no highlight takes item 1; Right and Left move
// the highlight by one item.
void menu_keys(std::vector<uint16_t>& keys, int item) {
    const int from = shown.highlighted;
    if (from == 0) repeat(keys, KEY_RIGHT, item);
    else if (item >= from) repeat(keys, KEY_RIGHT, item - from);
    else repeat(keys, KEY_LEFT, from - item);
}

// choose_file: Home shows the list from its first name, End from the last
// first name, PgDn and PgUp scroll one line; scrolling drops the highlight,
// and Down from none highlights the first line shown.
void list_keys(std::vector<uint16_t>& keys, int index) {
    int top = shown.list_top, selected = shown.list_selected;
    const int visible = shown.list_visible;
    if (index < top || index >= top + visible) {
        if (index < visible) {
            keys.push_back(KEY_HOME);
            top = 0;
        } else if (index >= shown.list_top_limit) {
            keys.push_back(KEY_END);
            top = shown.list_top_limit;
        } else {
            const int wanted = index < top ? index : index - visible + 1;
            repeat(keys, wanted > top ? KEY_PGDN : KEY_PGUP, wanted > top ? wanted - top : top - wanted);
            top = wanted;
        }
        selected = -1;
    }
    const int line = index - top;
    if (selected < 0) repeat(keys, KEY_DOWN, line + 1);
    else if (line >= selected) repeat(keys, KEY_DOWN, line - selected);
    else repeat(keys, KEY_UP, selected - line);
}

// ask_value: Right and Left step the value by one.
void slider_keys(std::vector<uint16_t>& keys, int step) {
    const int delta = shown.slider_minimum + step - shown.slider_value;
    repeat(keys, delta > 0 ? KEY_RIGHT : KEY_LEFT, delta > 0 ? delta : -delta);
}

std::vector<uint16_t> keys_to(int choice) {
    std::vector<uint16_t> keys;
    switch (shown.waiting) {
    case UiWait::MENU:
    case UiWait::YES_NO: menu_keys(keys, choice); break;
    case UiWait::CHOOSER: list_keys(keys, choice); break;
    case UiWait::SLIDER: slider_keys(keys, choice); break;
    default: return keys;
    }
    keys.push_back(KEY_ENTER);
    return keys;
}

}  // namespace

WaitingFor::WaitingFor(UiWait kind)
    : outer_kind_(shown.waiting), outer_menu_(shown.menu), outer_highlight_(shown.highlighted) {
    shown.waiting = kind;
}

WaitingFor::WaitingFor(const MenuDescriptor& menu) : WaitingFor(UiWait::MENU) {
    if (&menu == &menu_descriptor(ML_YES_NO)) shown.waiting = UiWait::YES_NO;
    shown.menu = &menu;
    shown.highlighted = 0;
}

WaitingFor::~WaitingFor() {
    shown.waiting = outer_kind_;
    shown.menu = outer_menu_;
    shown.highlighted = outer_highlight_;
}

void note_menu_highlight(int item) { shown.highlighted = item; }

void note_menu_line_shown(const uint8_t* block) {
    shown.menu_line = -1;
    for (int line = 0; line < MENU_LINE_COUNT; ++line)
        if (block != nullptr && menu_state.line_blocks[line] == block) shown.menu_line = line;
}

void note_text(int row, int column, const char* text) {
    if (row != MESSAGE_LINE_3 && row != MESSAGE_LINE_4) return;
    char* cells = shown.message_rows[row - MESSAGE_LINE_3];
    for (int k = 0; text[k] != '\0'; ++k) {
        const int c = column - 1 + k;
        if (c >= TEXT_COLUMNS) break;
        if (c >= 0) cells[c] = text[k];
    }
}

// A fill over a text cell, even in part, leaves nothing of its character.
void note_fill(int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    for (int row = MESSAGE_LINE_3; row <= MESSAGE_LINE_4; ++row) {
        const int top = (row - 1) * CELL_HEIGHT, bottom = top + CELL_HEIGHT - 1;
        if (y2 < top || y1 > bottom) continue;
        for (int c = 0; c < TEXT_COLUMNS; ++c)
            if (x2 >= c * CELL_WIDTH && x1 <= c * CELL_WIDTH + CELL_WIDTH - 1)
                shown.message_rows[row - MESSAGE_LINE_3][c] = ' ';
    }
}

void note_slider(int value, int minimum, int maximum) {
    shown.slider_value = value;
    shown.slider_minimum = minimum;
    shown.slider_maximum = maximum;
}

void note_file_list(int count, int top, int selected, int visible, int top_limit) {
    shown.list_count = count;
    shown.list_top = top;
    shown.list_selected = selected;
    shown.list_visible = visible;
    shown.list_top_limit = top_limit;
}

void install_ui_seam() {
    platform::UiSeam seam;
    seam.waiting = waiting_now;
    seam.describe = describe;
    seam.keys_to = keys_to;
    platform::set_ui_seam(seam);
}

std::vector<std::string> menu_items_of(int line) {
    const MenuDescriptor& desc = menu_descriptor(line);
    int count = 0;
    for (size_t i = 1; i < desc.size(); ++i)
        if (desc[i] != 0) count = int(i);
    std::vector<std::string> items;
    std::istringstream words(line >= 0 && line < MENU_LINE_COUNT ? menu_text[line] : "");
    for (std::string word; int(items.size()) < count && words >> word;) items.push_back(word);
    return items;
}
