// The help screen: plain text in the program's font below the menu line.
// What it covers is saved first and put back afterwards, so F1 can be
// pressed in any menu without disturbing what the menu shows.
#include "ui/help.h"

#include <vector>

#include "platform/platform.h"
#include "ui/dialogs.h"
#include "ui/input.h"
#include "ui/screen.h"

// Draws a fixed table of text over everything below the menu line and blocks until a key or button
// arrives. The index of an entry sets its screen row, so the order here is the layout and an empty
// string keeps a blank row. The 29 entries take text rows 2 to 30; nothing checks the count
// against the screen height.
const char* const HELP_LINES[] = {
    " KEYS                                                      any key: back",
    "",
    " Menus     Left, Right: move   Enter, Down: take   Esc, Up, right button: back",
    "           or press the left button on a word and release it on the line",
    "           Ctrl+Z: undo the last change   Ctrl+Y: redo it   F1: this screen",
    " Scroll    Home, End: corners   PgUp, PgDn: 128 rows   Tab, Shift-Tab: 128",
    "           columns   wheel, Shift+wheel   or drag the scroll bars' thumbs",
    " Window    F11 or Alt+Enter: full screen on and off; closing the window",
    "           asks first while the image has unsaved changes",
    " Slider    drag the thumb, Left, Right: one step   Enter, right button: accept",
    "           Esc: keep the old value   Tab: decimal, hexadecimal, bits",
    " Files     click a name or Up, Down   Enter, right button: open   PgUp, PgDn,",
    "           Home, End: scroll   Esc: cancel   names: letters, digits, _ (8)",
    " Areas     drag with the left button   right button: accept   Esc: cancel",
    " Zoom_In   hold the left button: the panel follows   Space: move or paint",
    "           left button: paint (one stroke is one undo step)   Tab: gray value",
    "           Esc or right button: close   Zoom_Out: any key or button returns",
    " Curves    Edit: draw holding the left button, right button ends, Esc leaves",
    "           Slope: click two points   Text: Decimal or Hex labels",
    " Working   Esc stops an operation between rows; the rows done stay done",
    "           (in Reduce_All's first pass the new depth is finished first)",
    "",
    " Undo keeps the changes of every command on the image (point operations,",
    " filters, rotate, mirror, copies, sizes, dithering, painting, loads) within",
    " --undo-memory MB (512 unless set; 0 turns it off), the oldest dropped first.",
    " The window's title marks unsaved changes with *.",
    "",
    " Every menu item: docs/menus.md (share/doc/quillora/menus.md installed);",
    " everything else: the README beside it and the manual page, man quillora.",
};
// Counted here because the header declares the array without a size, so sizeof works only where
// the initializer is visible.
const int HELP_LINE_COUNT = int(sizeof HELP_LINES / sizeof *HELP_LINES);

namespace {

// These corners are inclusive: 16 to 479 is 464 pixel rows, 16 for each of the 29 lines.
constexpr int TOP = 16;  // below the menu line
constexpr int BOTTOM = 479;
constexpr int RIGHT = 639;

}  // namespace

// Returns with the cursor hidden, so a caller that needs the pointer must show it again.
void show_help_screen() {
    // Must come before the save, or the pointer's image could be saved with the screen.
    hide_cursor();
    // The buffer is local, so it is released on return.
    std::vector<uint8_t> saved(platform::block_bytes(0, TOP, RIGHT, BOTTOM));
    platform::save_block(0, TOP, RIGHT, BOTTOM, saved.data());
    fill_rect(0, TOP, RIGHT, BOTTOM, background_color);
    for (int i = 0; i < HELP_LINE_COUNT; ++i)
        if (*HELP_LINES[i]) show_text(2 + i, 1, foreground_color, HELP_LINES[i]);
    wait_key_or_button();
    hide_cursor();
    // Only the top left corner is passed, since the block's first bytes carry its width and
    // height.
    platform::put_block(0, TOP, saved.data());
}
