// The 16-entry display palette: gray ramp, pseudo-colour, Options > Color,
// the palette strip.
#pragma once

#include <cstdint>

// Red in bits 0-7, green 8-15, blue 16-23; levels 0..63.
using PaletteColour = uint32_t;
constexpr PaletteColour palette_colour(int red, int green, int blue) {
    return uint32_t(red) | uint32_t(green) << 8 | uint32_t(blue) << 16;
}
extern PaletteColour display_palette[16];  // the kept copy

void set_palette_entry(int index, PaletteColour colour);
void apply_default_palette();
void apply_pseudo_palette();
void blank_palette();
PaletteColour default_palette_colour(int index);
void color_command();
void edit_palette_entry(int index);
void draw_palette_strip();
