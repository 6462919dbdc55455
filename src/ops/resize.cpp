// Edit > Size and the Reduce pattern. Resize and reduce are built later; for
// now the menu is shown until the user backs out, and the chosen reduce
// factor is remembered.
#include "ops/resize.h"

#include "ui/menus.h"

namespace {
int reduce_factor = 16;  // sixteenths: 16 keeps every pixel
}

void size_menu() {
    while (menu_choice(ML_SIZE) != MENU_BACK) {
    }
}

void select_reduce_pattern(int factor) {
    if (factor >= 6 && factor <= 16) reduce_factor = factor;
}
