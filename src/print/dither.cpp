// Edit > Dither/Halftone. The band loop and the screens are built later; for
// now the method menu is shown once and nothing is converted.
#include "print/dither.h"

#include "ui/menus.h"

void dither_menu() { menu_choice(ML_DITHER); }
