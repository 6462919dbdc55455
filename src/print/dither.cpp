// Edit > Dither/Halftone: Burkes or a halftone screen over the whole image,
// in place or into the result half in preview mode.
#include "print/dither.h"

#include "display/render.h"
#include "display/selection.h"
#include "print/bands.h"
#include "store/layout.h"
#include "ui/dialogs.h"
#include "ui/menus.h"
#include "ui/messages.h"

void dither_command() {
    const int item = menu_choice(ML_DITHER);
    if (item < 1 || item > 4) return;
    if (!confirm()) return;
    show_status(STATUS_WORKING);
    set_area_entire_image();
    // The result half starts as a copy of the source, so an Esc part-way
    // leaves source rows in the result pane, never an earlier result.
    prepare_result_half();
    run_bands(item + 1, BAND_TO_STORE);
    redraw_work_area();
    show_status(STATUS_BLANK);
}
