// Edit > Position. Rotate, mirror and the copies are built later; for now the
// menu is shown until the user backs out.
#include "ops/geometry.h"

#include "ui/menus.h"

void position_menu() {
    while (menu_choice(ML_POSITION) != MENU_BACK) {
    }
}
