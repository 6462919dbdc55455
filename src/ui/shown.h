// What the interface shows and waits on, kept as it draws: the menu line,
// the two message lines, and the loop that waits for the user with what it
// offers. Scripted runs read it through the platform's seam, so that a
// script can name a menu item, a file or a slider value, wait until the
// program settles and check a message without the screen being read.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "ui/menus.h"

// Marks a loop that waits for the user for as long as it lives; the loop
// outside it (if any) is waiting again once it ends.
class WaitingFor {
public:
    explicit WaitingFor(platform::UiWait kind);
    // select_menu on a line (the Yes/No line is a question of its own).
    explicit WaitingFor(const MenuDescriptor& menu);
    ~WaitingFor();
    WaitingFor(const WaitingFor&) = delete;
    WaitingFor& operator=(const WaitingFor&) = delete;

private:
    platform::UiWait outer_kind_;
    const MenuDescriptor* outer_menu_;
    int outer_highlight_;
};

// The item select_menu has highlighted (0: none yet).
void note_menu_highlight(int item);
// A menu line block put on the menu line.
void note_menu_line_shown(const uint8_t* block);
// Text drawn, and rectangles filled, over the message lines.
void note_text(int row, int column, const char* text);
void note_fill(int x1, int y1, int x2, int y2);
// The slider's value and range while it waits.
void note_slider(int value, int minimum, int maximum);
// The file list while it waits: names in chooser.file_name_table[0..count), the
// first name shown, the highlighted line (-1: none), the lines shown and the
// largest first name that PgDn reaches.
void note_file_list(int count, int top, int selected, int visible, int top_limit);

// Hands the seam to the platform: at start-up, before the first wait.
void install_ui_seam();

// For tests: the items of a menu line, as its descriptor counts them.
std::vector<std::string> menu_items_of(int line);
