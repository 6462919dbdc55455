// Edit > Size: Resize_Area and Reduce_All.
#pragma once

#include "ops/resize.h"

// The factors last chosen; they last for the run.
struct SizeMenuState {
    ReduceSettings reduce;
    void reset() { *this = SizeMenuState{}; }
};
extern SizeMenuState size_menu_state;

void size_menu();
