// Edit > Filter. The filters are built later; for now the menus are shown and
// the Black_White menu opens the curve editor on its two curves.
#include "ops/filters.h"

#include "curves/editor.h"
#include "ui/menus.h"

namespace {

void black_white_menu() {
    for (int item; (item = menu_choice(ML_BLACK_WHITE)) != MENU_BACK;) {
        if (item == 1) return;
        if (item == 2) edit_curve(2);
        if (item == 3) edit_curve(3);
    }
}

// NextFilter shows the menu again; Ok and Esc leave it.
void spot_pattern_menu() {
    while (menu_choice(ML_SPOT) == 2) {
    }
}

void gradient_menu() { menu_choice(ML_GRADIENT); }

}  // namespace

void filter_menu() {
    for (int item; (item = menu_choice(ML_FILTER)) != MENU_BACK;) {
        if (item == 3) black_white_menu();
        if (item == 4 || item == 5) spot_pattern_menu();
        if (item == 7) gradient_menu();
    }
}
