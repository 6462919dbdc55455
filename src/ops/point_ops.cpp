// Edit > Data. The point operations are built later; for now the menus are
// shown and Edit_Curve_MAP opens the curve editor on the remap curve.
#include "ops/point_ops.h"

#include "curves/editor.h"
#include "ui/menus.h"

namespace {

void remap_gray_menu() {
    for (int item; (item = menu_choice(ML_REMAP)) != MENU_BACK;) {
        if (item == 1) return;
        if (item == 2) edit_curve(1);
    }
}

}  // namespace

void data_menu() {
    for (int item; (item = menu_choice(ML_DATA)) != MENU_BACK;)
        if (item == 2) remap_gray_menu();
}
