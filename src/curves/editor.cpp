// The curve editor. Drawing and editing the curve are built later; for now
// its menu, and the number-base menu under Text, are shown until the user
// backs out.
#include "curves/editor.h"

#include "ui/menus.h"

void edit_curve(int which) {
    (void)which;
    for (int item; (item = menu_choice(ML_CURVE_EDITOR)) != MENU_BACK;)
        if (item == 3) menu_choice(ML_NUMBER_BASE);
}
