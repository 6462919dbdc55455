// Edit > Filter: the neighbourhood and spot filters' menus.
#pragma once

#include <cstdint>

// The settings last chosen; they last for the run.
struct FilterMenuState {
    uint8_t sharpen_strength = 10;
    uint8_t blur_strength = 10;
    uint8_t user_filter_strength = 10;
    uint8_t gradient_threshold = 32;
    uint8_t remove_pattern_index = 1;  // 1 or 2: the SpotRemove pattern shown
    uint8_t fill_pattern_index = 1;
    void reset() { *this = FilterMenuState{}; }
};
extern FilterMenuState filter_menu_state;

void filter_menu();
void black_white_menu();
// The Edge menu: the GradientVariant chosen (its threshold asked for
// Gradient+BW_Threshold), or 0 on Esc.
int gradient_menu();

// "Ok  NextFilter" over the kind's current pattern (SPOT_REMOVE or
// SPOT_FILL): true on Ok, false on Esc.
bool spot_pattern_menu(int kind);
// The Filter menu's SpotRemove and SpotFill items: the pattern menu, the
// operation on the chosen area and the count of changed pixels.
void spot_remove_command();
void spot_fill_command();
