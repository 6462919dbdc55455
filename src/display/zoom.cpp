// The Display menu. The reduced, magnified and pixel-data views are built
// later; for now the menus only let the user walk through them.
#include "display/zoom.h"

#include "ui/menus.h"

namespace {

void zoom_factor_menu() {
    while (menu_choice(ML_ZOOM_FACTOR) != MENU_BACK) {
    }
}

void zoom_in_menu() {
    for (int item; (item = menu_choice(ML_ZOOM_IN)) != MENU_BACK;)
        if (item == 1) zoom_factor_menu();
}

}  // namespace

void display_menu() {
    for (int item; (item = menu_choice(ML_ZOOM)) != MENU_BACK;)
        if (item == 1) zoom_in_menu();
}
