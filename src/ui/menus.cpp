// The menu lines: their texts, pre-rendered blocks and item boundaries, and
// select_menu, which also scrolls the image while a menu waits.
#include "ui/menus.h"

#include <cstring>

#include "core/state.h"
#include "platform/platform.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/shown.h"

// Renders each menu line once into a screen block, then shows a block and lets the user pick an
// item by key or mouse. The texts, the descriptors and the blocks are parallel tables indexed by
// MenuLineId, so a change to one needs the same change in the others. build_menu_lines must run
// before a line is shown. select_menu works on the pixels already on the screen, and hands keys
// and scroll-bar presses to hooks set from outside.
const char* const menu_text[MENU_LINE_COUNT] = {
    "                                                                              ",
    "File  Display  Edit  Analyze  Options  Status",
    "Zoom_In  Zoom_Out",
    "Image  Image+Data",
    "Remap_Gray  Black_White_AVG  Black_White_THR  Print_Curve",
    "Edit  Slope  Text",
    "Load  Save  Print  Exit",
    "Image  Curve",
    "Histogram  Equalization",
    "New  Append",
    "2X    4X    8X    16X",
    "Color  Preview_Mode  Printer  Printer_Res  Print_Curve",
    "Decimal  Hex",
    "0  1  2  3  4  5  6  7  8  9  10  11  12  13  14  15  Default  Pseudo",
    "Red  Green  Blue  Gray  Default  [Video Display Only]",
    "Data  Filter  Size  Position  Dither/Halftone",
    "Rotate  Mirror  Copy  XORCopy  ANDCopy  ORCopy",
    "Resize_Area  Reduce_All",
    "Negative  Remap_Gray  Insert  BitAND  BitOR  Equalize",
    "Ok  Edit_Curve_AVG  Edit_Curve_THR",
    "Ok  Edit_Curve_MAP",
    "Sharpen  Blur  Black_White  SpotRemove  SpotFill  Average  Edge  User_Filter",
    "Gradient  Gradient+Cell  Gradient+BW_Threshold",
    "Entire_Image  Select_Area",
    "Ok  NextFilter",
    "Threshold  Burkes_Dither  Halftone_1  Halftone_2  Halftone_3",
    "Burkes_Dither  Halftone_1  Halftone_2  Halftone_3",
    "75  100  150  300  [Dots/Inch]",
    "72  80  90  120  240  [Dots/Inch]",
    "Epson  HP_LaserJet",
    "      [Epson]",
    "[HP_LaserJet]",
    "On    Off",
    "Yes    No",
    "Select Width Size...",
    "Select Depth Size...",
    "Select 1st Point...",
    "Select 2nd Point...",
    "Select_Area.......RB=OK",
    "Select_New_Size...RB=OK",
    "Move_Selected_Area....RB=OK",
    "Select_Point...",
    "SPACEBAR=Edit",
    "Edit...",
    "TAB=Change_Gray_Value....SPACEBAR=Select_Point",
    "Image  Curve  User_Filter",
};

MenuState menu_state;

namespace {

// Word 0 is 0, word i the right boundary x of item i; captions and labels
// have no items.
constexpr MenuDescriptor d(std::initializer_list<int16_t> bounds) {
    // Words not given stay 0, which last_item and the wrap to the first item rely on. Word 0 is
    // reserved, so a line can have at most 19 items.
    MenuDescriptor r{};
    int i = 1;
    for (int16_t b : bounds) r[i++] = b;
    return r;
}

// Characters are 8 pixels wide and the text starts at x 16. On the main line File ends at 48 and
// Display starts at 64, so the boundary is 56, the middle of the gap. Bracketed notes such as
// [Dots/Inch] get no boundary and cannot be picked.
const MenuDescriptor descriptors[MENU_LINE_COUNT] = {
    d({}),
    d({56, 128, 176, 248, 320, 384}),
    d({80, 160}),
    d({64, 160}),
    d({104, 240, 376, 480}),
    d({56, 112, 160}),
    d({56, 104, 160, 208}),
    d({64, 120}),
    d({96, 208}),
    d({48, 112}),
    d({48, 96, 144, 200}),
    d({64, 176, 248, 352, 456}),
    d({80, 120}),
    d({32, 56, 80, 104, 128, 152, 176, 200, 224, 248, 280, 312, 344, 376, 408, 440, 512, 576}),
    d({48, 104, 152, 200, 272}),
    d({56, 120, 168, 248, 384}),
    d({72, 136, 184, 256, 328, 392}),
    d({112, 208}),
    d({88, 184, 248, 312, 368, 448}),
    d({40, 168, 296}),
    d({40, 168}),
    d({80, 128, 232, 328, 408, 480, 528, 632}),
    d({88, 208, 392}),
    d({120, 224}),
    d({40, 136}),
    d({96, 216, 312, 408, 504}),
    d({128, 224, 320, 416}),
    d({40, 80, 120, 160}),
    d({40, 72, 104, 144, 184}),
    d({64, 168}),
    d({}),
    d({}),
    d({48, 104}),
    d({56, 104}),
    d({}), d({}), d({}), d({}), d({}), d({}), d({}), d({}), d({}), d({}), d({}),
    d({64, 120, 224}),
};

constexpr int MAX_ITEMS = 19;

// Returns 0 for a line without items.
int last_item(const MenuDescriptor& desc) {
    int last = 0;
    for (int i = 1; i <= MAX_ITEMS; ++i)
        if (desc[i] != 0) last = i;
    return last;
}

// The first item whose right boundary is at or right of x; 0 when none.
int item_at(const MenuDescriptor& desc, uint16_t x) {
    // Boundaries rise from left to right, so the first match is the item under x. At x 0 item 1
    // matches at once; the Right key uses this to wrap.
    for (int i = 1; i <= MAX_ITEMS; ++i)
        if (static_cast<uint16_t>(desc[i]) >= x) return i;
    return 0;
}

// The bar lies just below the image window and its active part stops 12 pixels short of the right
// edge; on_vbar mirrors this on the right side.
bool on_hbar() {
    return mouse.mouse_y >= view.view_bottom + 4 && mouse.mouse_y <= view.view_bottom + 18 &&
           mouse.mouse_x >= view.view_left - 1 && mouse.mouse_x <= view.view_right - 12;
}

bool on_vbar() {
    return mouse.mouse_x >= view.view_right + 4 && mouse.mouse_x <= view.view_right + 18 &&
           mouse.mouse_y >= view.view_top - 1 && mouse.mouse_y <= view.view_bottom - 12;
}

}  // namespace

const MenuDescriptor& menu_descriptor(int line) {
    // An unknown line gets the blank descriptor, which has no items. The reference is to a static
    // table and stays valid.
    if (line < 0 || line >= MENU_LINE_COUNT) return descriptors[ML_BLANK];
    return descriptors[line];
}

// Renders the line inverted: characters in the background colour on a bar of
// the foreground colour.
uint8_t* render_menu_line(const char* text, int width) {
    // The rectangle calls take inclusive corners, so a width of 376 ends at x 375.
    const int w = width - 1;
    fill_rect(0, 0, w, 15, background_color);
    platform::text(1, 3, foreground_color, text);
    uint8_t* block = alloc_screen_block(0, 0, w, 15);
    save_screen_block(0, 0, w, 15, block);
    fill_rect(0, 0, w, 15, foreground_color);
    // XOR with the filled bar inverts the line: with foreground 15 and background 0, a character
    // pixel gives 15 ^ 15 = 0 and an empty one 0 ^ 15 = 15. The result is saved over the same
    // block, which the caller then owns.
    xor_screen_block(0, 0, block);
    save_screen_block(0, 0, w, 15, block);
    return block;
}

// Can be run again, for instance after the colours change: each new block is stored before the old
// one is freed. The top of the screen serves as the drawing area, so the menu line there is
// overwritten and must be shown again afterwards.
void build_menu_lines() {
    for (int i = 0; i < MENU_LINE_COUNT; ++i) {
        uint8_t* old = menu_state.line_blocks[i];
        // Eight pixels per character plus the 16-pixel left margin: the main line's 45 characters
        // give 376.
        const int width = static_cast<int>(std::strlen(menu_text[i])) * 8 + 16;
        menu_state.line_blocks[i] = render_menu_line(menu_text[i], width);
        free_screen_block(old);
    }
}

int select_menu(const MenuDescriptor& desc) {
    int result = 0;   // the highlighted item
    int shown = 0;    // the item whose highlight is on the screen
    int shown_x = 0;  // its left boundary
    int click = 0;    // 1 pressed on the line, 2 released after that

    // Nothing is highlighted yet, so this saves plain pixels at x 0. The first highlight change
    // puts them back unchanged and needs no special case.
    save_screen_block(0, 0, 7, 15, screen_blocks.menu_highlight);
    flush_keys();
    const WaitingFor waiting(desc);
    for (;;) {
        note_menu_highlight(result);
        show_cursor();
        read_mouse();
        const KeyCode key = poll_key();
        // The hook runs on every pass, even with key 0. A key it takes is not seen by the tests
        // below.
        if (menu_state.key_hook.take_key && menu_state.key_hook.take_key(key, desc)) continue;

        // A file dropped on the window goes back to the main menu as Esc
        // would, menu by menu, and is opened there.
        if (mouse.mouse_buttons == 2 || key == KEY_ESC || key == KEY_UP || platform::file_dropped()) {
            // MENU_BACK is 27, above the 19 possible items, so it cannot be mistaken for one.
            result = MENU_BACK;
            break;
        }
        if (menu_state.scroll_keys_enabled && menu_state.scroll_hooks.scroll_key) menu_state.scroll_hooks.scroll_key(key);

        if (key == KEY_RIGHT) {
            // Stepping past the last item lands on a zero word, so mouse_x becomes 0 and item_at
            // below returns item 1. On Yes/No, item 2 goes to 3, whose word is 0, and so back to
            // Yes.
            result = result + 1;
            if (result > MAX_ITEMS) result = 0;
            mouse.mouse_x = static_cast<uint16_t>(desc[result]);
        }
        if (key == KEY_LEFT) {
            // From item 1, or with nothing highlighted, Left goes to the last item.
            if (result > 0) result = result - 1;
            if (result == 0) result = last_item(desc);
            mouse.mouse_x = static_cast<uint16_t>(desc[result]);
        }

        if (mouse.mouse_buttons == 1) {
            if (on_hbar()) {
                if (menu_state.scroll_keys_enabled && menu_state.scroll_hooks.drag_hbar) menu_state.scroll_hooks.drag_hbar();
                break;
            }
            if (on_vbar()) {
                if (menu_state.scroll_keys_enabled && menu_state.scroll_hooks.drag_vbar) menu_state.scroll_hooks.drag_vbar();
                break;
            }
        }

        // Tested on every pass while the button is down, so the highlight follows the pointer
        // along the line.
        const bool on_line = mouse.mouse_buttons == 1 && mouse.mouse_y < 16;
        if (on_line) click = 1;
        if (on_line || key == KEY_LEFT || key == KEY_RIGHT) {
            const int hit = item_at(desc, mouse.mouse_x);
            // Right of the last boundary there is no hit, and the current highlight stays.
            if (hit != 0) result = hit;
        }

        if (result != 0 && result != shown) {
            hide_cursor();
            // The old item must be restored before the new one is saved, because neighbours share
            // a column: Yes covers 0 to 56 and No 56 to 104. Saving first would keep a highlighted
            // column 56 in the block.
            put_screen_block(shown_x, 0, screen_blocks.menu_highlight);
            const int f = desc[result - 1], g = desc[result];
            save_screen_block(f, 0, g, 15, screen_blocks.menu_highlight);
            fill_rect(f, 0, g, 15, HIGHLIGHT_COLOR);
            xor_screen_block(f, 0, screen_blocks.menu_highlight);
            shown_x = f;
            shown = result;
        }

        if (click == 1 && mouse.mouse_buttons == 0) click = 2;
        // Releasing below the line cancels the click but leaves the highlight, so Enter can still
        // take the item.
        if (click == 2 && mouse.mouse_y > 15) click = 0;

        // Enter and Down do nothing until an item is highlighted.
        if (result != 0 && (click == 2 || key == KEY_ENTER || key == KEY_DOWN)) break;
    }
    while (mouse.mouse_buttons != 0 && mouse.mouse_present) read_mouse_buttons();
    hide_cursor();
    return result;
}

// The line must be on the screen before select_menu starts, since it saves and inverts the pixels
// it finds there. line indexes line_blocks directly and must be from 0 to 45.
int menu_choice(int line) {
    clear_menu_line();
    show_menu_line(menu_state.line_blocks[line]);
    return select_menu(menu_descriptor(line));
}

// Returns without waiting for input, so the caller can run its own loop under the caption.
void show_caption(int line) {
    clear_menu_line();
    show_menu_line(menu_state.line_blocks[line]);
}
