// The Analyze menu. The histogram and equalization plots are built later;
// for now the menu is shown until the user backs out.
#include "analysis/histogram.h"

#include "ui/menus.h"

void analyze_command() {
    while (menu_choice(ML_ANALYZE) != MENU_BACK) {
    }
}
