// The 46 menu lines, their descriptors, select_menu and the menu tree.
#pragma once

#include <array>
#include <cstdint>

constexpr int MENU_LINE_COUNT = 46;
constexpr int MENU_BACK = 27;

// Indices of the menu-line texts.
enum MenuLineId : int {
    ML_BLANK = 0,
    ML_MAIN = 1,
    ML_ZOOM = 2,
    ML_ZOOM_IN = 3,
    ML_CURVES = 4,
    ML_CURVE_EDITOR = 5,
    ML_FILE = 6,
    ML_SAVE = 7,
    ML_ANALYZE = 8,
    ML_LOAD_IMAGE = 9,
    ML_ZOOM_FACTOR = 10,
    ML_OPTIONS = 11,
    ML_NUMBER_BASE = 12,
    ML_COLOR = 13,
    ML_COLOR_ENTRY = 14,
    ML_EDIT = 15,
    ML_POSITION = 16,
    ML_SIZE = 17,
    ML_DATA = 18,
    ML_BLACK_WHITE = 19,
    ML_REMAP = 20,
    ML_FILTER = 21,
    ML_GRADIENT = 22,
    ML_AREA = 23,
    ML_SPOT = 24,
    ML_PRINT = 25,
    ML_DITHER = 26,
    ML_HP_RES = 27,
    ML_EPSON_RES = 28,
    ML_PRINTER = 29,
    ML_EPSON_LABEL = 30,
    ML_HP_LABEL = 31,
    ML_ON_OFF = 32,
    ML_YES_NO = 33,
    ML_SELECT_WIDTH = 34,
    ML_SELECT_DEPTH = 35,
    ML_SELECT_POINT_1 = 36,
    ML_SELECT_POINT_2 = 37,
    ML_SELECT_AREA = 38,
    ML_SELECT_NEW_SIZE = 39,
    ML_MOVE_AREA = 40,
    ML_SELECT_POINT = 41,
    ML_SPACEBAR_EDIT = 42,
    ML_EDITING = 43,
    ML_TAB_CHANGE = 44,
    ML_LOAD = 45,
};

using MenuDescriptor = std::array<int16_t, 20>;

extern const char* const menu_text[MENU_LINE_COUNT];
// The descriptor of a menu line (all zero for captions and labels).
const MenuDescriptor& menu_descriptor(int line);

// What select_menu does while it waits, when scroll keys are enabled: the
// layer that owns the image window fills these in at start-up. A key that
// is not a scroll key is handed over too and should be ignored. Null hooks do
// nothing.
struct MenuScrollHooks {
    void (*scroll_key)(uint16_t key) = nullptr;
    void (*drag_hbar)() = nullptr;  // left button on the horizontal bar
    void (*drag_vbar)() = nullptr;  // left button on the vertical bar
};
// What select_menu does with each key it polls (0 when none came), before
// anything else: the layer on top fills this in at start-up (undo and redo,
// the help screen, the window's close request). True when it took the key;
// line is the menu line's descriptor. A null hook takes nothing.
struct MenuKeyHook {
    bool (*take_key)(uint16_t key, const MenuDescriptor& line) = nullptr;
};
struct MenuState {
    uint8_t* line_blocks[MENU_LINE_COUNT] = {};  // set by build_menu_lines
    uint8_t scroll_keys_enabled = 1;  // 0 while a panel or plot covers the image
    MenuScrollHooks scroll_hooks;
    MenuKeyHook key_hook;
};
extern MenuState menu_state;

void build_menu_lines();
uint8_t* render_menu_line(const char* text, int width);
int select_menu(const MenuDescriptor& descriptor);

// clear_menu_line, show_menu_line of the line, select_menu of its descriptor.
int menu_choice(int line);
// clear_menu_line and show_menu_line of a caption or label.
void show_caption(int line);
