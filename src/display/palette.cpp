// The 16-entry display palette: the gray ramp, the pseudo-colour set, the
// Options > Color command and the strip of colour boxes beside the window.
#include "display/palette.h"

#include "core/state.h"
#include "platform/platform.h"
#include "ui/dialogs.h"
#include "ui/menus.h"
#include "ui/screen.h"

PaletteColour display_palette[16] = {};

namespace {

constexpr int PALETTE_SIZE = 16;

constexpr PaletteColour PSEUDO_PALETTE[PALETTE_SIZE] = {
    palette_colour(60, 60, 60), palette_colour(0, 0, 42),   palette_colour(0, 42, 0),
    palette_colour(0, 42, 42),  palette_colour(42, 0, 0),   palette_colour(42, 0, 42),
    palette_colour(42, 21, 0),  palette_colour(42, 42, 42), palette_colour(21, 21, 21),
    palette_colour(21, 21, 63), palette_colour(21, 63, 21), palette_colour(21, 63, 63),
    palette_colour(63, 21, 21), palette_colour(63, 21, 63), palette_colour(63, 63, 21),
    palette_colour(0, 0, 0),
};

int red_of(PaletteColour c) { return int(c & 0xFF); }
int green_of(PaletteColour c) { return int(c >> 8 & 0xFF); }
int blue_of(PaletteColour c) { return int(c >> 16 & 0xFF); }

// The display reports how many entries it has; never touch more than we keep.
int entry_count() {
    int n = shell.colour_count;
    return n < 0 ? 0 : n > PALETTE_SIZE ? PALETTE_SIZE : n;
}

// Asks a new level for one component, starting from its current level.
int ask_level(int level) {
    int v = ask_value(int16_t(level), 0, 63);
    return v < 0 ? 0 : v > 63 ? 63 : v;
}

// The items of "0  1 ... 15  Default  Pseudo": item n + 1 edits entry n.
enum ColorItem : int { COLOR_FIRST_ENTRY = 1, COLOR_LAST_ENTRY = 16, COLOR_DEFAULTS = 17, COLOR_PSEUDO = 18 };

}  // namespace

void set_palette_entry(int index, PaletteColour colour) {
    if (index < 0 || index >= PALETTE_SIZE) return;
    display_palette[index] = colour;
    platform::set_palette(index, uint8_t(red_of(colour)), uint8_t(green_of(colour)),
                          uint8_t(blue_of(colour)));
}

PaletteColour default_palette_colour(int index) {
    if (index < 0 || index >= PALETTE_SIZE) return 0;
    int level = 60 - 4 * index;
    return palette_colour(level, level, level);
}

void apply_default_palette() {
    for (int i = 0; i < entry_count(); ++i) set_palette_entry(i, default_palette_colour(i));
}

void apply_pseudo_palette() {
    for (int i = 0; i < entry_count(); ++i) set_palette_entry(i, PSEUDO_PALETTE[i]);
}

void blank_palette() {
    for (int i = 0; i < entry_count(); ++i) set_palette_entry(i, 0);
}

void color_command() {
    for (;;) {
        int item = menu_choice(ML_COLOR);
        if (item == MENU_BACK) return;
        if (item == COLOR_DEFAULTS)
            apply_default_palette();
        else if (item == COLOR_PSEUDO)
            apply_pseudo_palette();
        else if (item >= COLOR_FIRST_ENTRY && item <= COLOR_LAST_ENTRY)
            edit_palette_entry(item - COLOR_FIRST_ENTRY);
    }
}

namespace {

// The items of "Red  Green  Blue  Gray  Default".
enum ColorEntryItem : int {
    COLOR_RED = 1,
    COLOR_GREEN = 2,
    COLOR_BLUE = 3,
    COLOR_GRAY = 4,
    COLOR_DEFAULT = 5,
};

}  // namespace

void edit_palette_entry(int index) {
    if (index < 0 || index >= PALETTE_SIZE) return;
    for (;;) {
        int item = menu_choice(ML_COLOR_ENTRY);
        PaletteColour c = display_palette[index];
        int r = red_of(c), g = green_of(c), b = blue_of(c);
        switch (item) {
            case COLOR_RED: r = ask_level(r); break;
            case COLOR_GREEN: g = ask_level(g); break;
            case COLOR_BLUE: b = ask_level(b); break;
            case COLOR_GRAY: {
                // Accepting the red level unchanged must not turn a colour gray.
                int v = ask_level(r);
                if (v != r) r = g = b = v;
                break;
            }
            case COLOR_DEFAULT: {
                PaletteColour d = default_palette_colour(index);
                r = red_of(d), g = green_of(d), b = blue_of(d);
                break;
            }
            default: break;
        }
        set_palette_entry(index, palette_colour(r, g, b));
        if (item == MENU_BACK) return;
    }
}

void draw_palette_strip() {
    for (int i = 0; i < entry_count(); ++i) {
        int top = view.view_top - 2 + 24 * i;
        int bottom = top + 24 + (i == 15 ? 4 : 0);
        frame_box(view.view_left - 18, top, view.view_left - 4, bottom, 1, i);
    }
}
