// The file chooser (a scrolling list of the files matching a pattern) and the
// prompt for a typed base name.
#include "ui/chooser.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/state.h"
#include "platform/platform.h"
#include "ui/dialogs.h"
#include "ui/input.h"
#include "ui/messages.h"
#include "ui/screen.h"
#include "ui/shown.h"

// Lets the user pick a file from a scrolling list or type a base name, each in a polling loop that
// ends on accept or Esc. choose_file collects and sorts the names, then on each pass redraws them
// if needed, handles one key and then the mouse. Its result is an index into
// chooser.file_name_table, or -1, so the table must stay untouched until the caller has used it.
// ask_file_name hands back text instead and reports Esc through chooser.prompt_result.
ChooserState chooser;

namespace {

// List geometry.
constexpr int VISIBLE_LINES = 23;
// A list line is 16 pixels high, so 23 lines fill y 80 to 447, just inside the frame edge at 448.
// The mouse limits in choose_file repeat these bounds as plain numbers and must change with them.
constexpr int LIST_X1 = 32, LIST_Y1 = 80, LIST_X2 = 143;
constexpr int LIST_TEXT_ROW = 6, LIST_TEXT_COLUMN = 5;
constexpr int BAR_X = 146, BAR_Y = 79, BAR_TRAVEL = 355;

// The window onto the sorted names: top is the index of the first name shown and sel a line within
// the window, so the chosen file is top + sel. valid says whether accepting returns that file.
struct FileList {
    int n = 0;
    int top = 0;
    int top_limit = 0;
    int sel = -1;
    bool valid = false;
    bool list_drawn = false;
    bool highlight_shown = false;
    int highlight_y = 0;
    int last_line = -1;  // -1: none

    void highlight(int line) {
        hide_cursor();
        // The old line must go back before the next save, since both use the same block.
        if (highlight_shown) put_screen_block(LIST_X1, highlight_y, screen_blocks.list_highlight);
        const int y = LIST_Y1 + 16 * line;
        save_screen_block(LIST_X1, y, LIST_X2, y + 15, screen_blocks.list_highlight);
        fill_rect(LIST_X1, y, LIST_X2, y + 15, HIGHLIGHT_COLOR);
        // The fill wiped the text; combining the saved pixels with the colour by XOR brings it
        // back in highlighted form.
        xor_screen_block(LIST_X1, y, screen_blocks.list_highlight);
        highlight_y = y;
        highlight_shown = true;
    }
    void select(int line) {
        sel = line;
        highlight(sel);
        last_line = sel;
        valid = true;
    }
    void draw_bar() { vertical_scroll_bar(top, 0, top_limit, BAR_X, BAR_Y, BAR_TRAVEL, false); }
    // Scrolling drops the highlight, so that accepting right after it cancels.
    void scrolled() {
        draw_bar();
        list_drawn = false;
        valid = false;
        sel = -1;
    }
    void draw_names() {
        hide_cursor();
        char line[32];
        for (int k = 0; k < VISIBLE_LINES && top + k < n; ++k) {
            std::snprintf(line, sizeof line, " %12s ", chooser.file_name_table[top + k]);
            show_message(LIST_TEXT_ROW + k, LIST_TEXT_COLUMN, line);
        }
        list_drawn = true;
        // The fresh names have painted over the highlight; were this still set, highlight() would
        // put pixels of the previous page back over them.
        highlight_shown = false;
        last_line = -1;
    }
};

// Appends the names found to chooser.file_names and chooser.file_name_table
// from entry first on, as many as fit in MAX_LISTED_FILES, and sorts the ones
// it added in ascending byte order; returns the count in the table.
int collect_names(const std::vector<std::string>& found, int first = 0) {
    int n = first;
    for (const std::string& name : found) {
        if (n == MAX_LISTED_FILES) break;
        // Names are 8.3; a longer one is cut to the 12 characters that fit.
        std::snprintf(chooser.file_names[n], sizeof chooser.file_names[n], "%s", name.c_str());
        chooser.file_name_table[n] = chooser.file_names[n];
        ++n;
    }
    std::sort(chooser.file_name_table + first, chooser.file_name_table + n,
              [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
    return n;
}

// The kinds of image File > Load opens besides PCX; the reader tells them
// apart by their content.
constexpr const char* OTHER_IMAGE_PATTERNS[] = {"*.PNG", "*.PGM", "*.PPM", "*.PBM"};

// Whatever ends the list, the pointer gets the whole screen back and a right
// button that accepted is let go first, so that it does not also answer the
// question or message that follows.
void leave_list() {
    wait_right_release();
    limit_mouse_to_screen();
    restore_panel_area();
}

}  // namespace

namespace {

// The list of groups of names (each group sorted by itself, in turn), or
// the error with pattern when there is no name at all.
int choose_from(const std::vector<std::vector<std::string>>& groups, const char* pattern) {
    save_screen_block(23, 67, 170, 452, buffers.screen_save_block);
    frame_box(LIST_X1 - 1, LIST_Y1 - 1, LIST_X2 + 1, 448, 1, background_color);
    vertical_scroll_bar(0, 0, MAX_LISTED_FILES, BAR_X, BAR_Y, BAR_TRAVEL, false);

    int count = 0;
    for (const std::vector<std::string>& found : groups) count = collect_names(found, count);
    if (count == 0) {
        report_error(ERR_NO_FILES, pattern);
        restore_panel_area();
        return -1;
    }

    FileList list;
    list.n = count;
    list.top_limit = list.n > VISIBLE_LINES ? list.n - VISIBLE_LINES : list.n;
    const bool fits = list.n <= VISIBLE_LINES;

    KeyCode key = 0;
    const WaitingFor waiting(platform::UiWait::CHOOSER);
    do {
        // The names are drawn before input is handled, so that a highlight
        // made by the very first key is not painted over.
        if (!list.list_drawn) list.draw_names();
        note_file_list(list.n, list.top, list.sel, VISIBLE_LINES, list.top_limit);

        show_cursor();
        read_mouse();
        key = poll_key();

        if (key == KEY_ESC) {
            leave_list();
            return -1;
        }
        if (key == KEY_UP) {
            if (list.sel == -1)
                list.sel = 0;
            else if (list.sel > 0)
                --list.sel;
        }
        if (key == KEY_DOWN && list.sel < list.n - 1 && list.sel < VISIBLE_LINES - 1) ++list.sel;

        switch (key) {
        case KEY_PGDN:
            if (list.top < list.top_limit) ++list.top;
            if (fits) list.top = 0;
            list.scrolled();
            break;
        case KEY_PGUP:
            if (list.top > 0) --list.top;
            list.scrolled();
            break;
        case KEY_HOME:
            list.top = 0;
            list.scrolled();
            break;
        case KEY_END:
            if (!fits) list.top = list.top_limit;
            list.scrolled();
            break;
        default:
            break;
        }
        if ((key == KEY_UP || key == KEY_DOWN) && list.sel >= 0 && list.sel < list.n)
            list.select(list.sel);

        if (mouse.mouse_buttons == 1) {
            const int x = mouse.mouse_x, y = mouse.mouse_y;
            if (x >= BAR_X && x <= BAR_X + 14 && y >= BAR_Y && y <= BAR_Y + BAR_TRAVEL) {
                list.top = vertical_scroll_bar(list.top, 0, list.top_limit, BAR_X, BAR_Y,
                                               BAR_TRAVEL, true);
                if (fits) list.top = 0;
                list.scrolled();
            } else if (x >= LIST_X1 && x <= 142 && y >= LIST_Y1 && y <= 446) {
                set_mouse_limits(LIST_X1, LIST_Y1, 142, 447);
                const int line = (y - LIST_Y1) / 16;
                if (line != list.last_line && line < list.n) list.select(line);
            }
        }
        if (mouse.mouse_buttons != 1) limit_mouse_to_screen();
    } while (!(mouse.mouse_buttons == 2 || key == KEY_ENTER));

    leave_list();
    return list.valid ? list.top + list.sel : -1;
}

}  // namespace

int choose_file(const char* pattern) { return choose_from({platform::find_files(pattern)}, pattern); }

int choose_image_file() {
    std::vector<std::string> others;
    for (const char* pattern : OTHER_IMAGE_PATTERNS) {
        const std::vector<std::string> found = platform::find_files(pattern);
        others.insert(others.end(), found.begin(), found.end());
    }
    return choose_from({platform::find_files("*.PCX"), others}, "*.PCX");
}

// Polls until a key that a base name can use arrives and drops the rest, including dots, blanks
// and slashes, so neither an extension nor a folder can be typed. Left arrow is recognised by its
// scan code and acts as a delete.
int read_name_key() {
    for (;;) {
        const KeyCode key = poll_key();
        if (key == 0) continue;
        const int c = key_char(key);
        if ((c < 128 && std::isalnum(c)) || c == CHAR_BACKSPACE || c == CHAR_ENTER || c == CHAR_ESC || c == '_')
            return c;
        if (key_scan(key) == key_scan(KEY_LEFT)) return NAME_KEY_DELETE;
    }
}

// The text lives in a static buffer that the next call overwrites. Esc also returns text, so the
// caller must check chooser.prompt_result before using it; Enter on an empty name yields the
// extension alone.
const char* ask_file_name(int max_length, const char* extension) {
    static char result[32];
    // The name field holds at most 12 characters and its terminator.
    constexpr int NAME_FIELD = 12;
    if (max_length > NAME_FIELD) max_length = NAME_FIELD;

    chooser.prompt_result = true;
    clear_message_area();
    std::snprintf(message_buffer, MESSAGE_BUFFER_SIZE, "File Name [%4s] :", extension);
    show_lower_message();

    // Zero-filled and one longer than the largest max_length, so the name stays terminated without
    // further care.
    char name[NAME_FIELD + 1] = {};
    int length = 0;
    flush_keys();
    const WaitingFor waiting(platform::UiWait::NAME_PROMPT);
    for (;;) {
        const int c = read_name_key();
        if (c == CHAR_ESC) {
            chooser.prompt_result = false;
            break;
        }
        if (c == CHAR_BACKSPACE || c == NAME_KEY_DELETE) {
            // The blank erases the deleted character on the screen.
            if (length > 0) name[--length] = ' ';
        } else if (c != CHAR_ENTER) {
            if (length < max_length) name[length++] = static_cast<char>(c);
        }
        show_message(MESSAGE_LINE_4, 24, name);
        if (c == CHAR_ENTER) break;
    }
    clear_message_area();
    // Deleted characters remain in name as blanks, so length decides what is copied: AB with one
    // backspace holds "A " but contributes only A before the extension.
    std::snprintf(result, sizeof result, "%.*s%s", length, name, extension);
    return result;
}
