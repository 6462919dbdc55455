// Edit > Data: the point operations' menu.
#pragma once

#include <cstdint>

// The values last chosen on the slider; they last for the run.
struct DataMenuState {
    uint8_t insert_value = 128;
    uint8_t and_mask = 128;
    uint8_t or_mask = 128;
    void reset() { *this = DataMenuState{}; }
};
extern DataMenuState data_menu_state;

void data_menu();
void remap_gray_menu();
