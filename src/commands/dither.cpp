// Edit > Dither/Halftone: Burkes or a halftone screen over the whole image,
// in place or into the result half in preview mode.
#include "commands/dither.h"

#include "commands/area_command.h"
#include "display/render.h"
#include "display/selection.h"
#include "ui/dialogs.h"
#include "ui/menus.h"
#include "ui/messages.h"

namespace {

// The items of the Dither/Halftone menu, in the order of the methods from
// Burkes on.
enum DitherItem : int {
    DITHER_BURKES = 1,
    DITHER_HALFTONE_3 = 4,
};

}  // namespace

void dither_command() {
    const int item = menu_choice(ML_DITHER);
    if (item < DITHER_BURKES || item > DITHER_HALFTONE_3) return;
    if (!confirm()) return;
    show_status(STATUS_WORKING);
    set_area_entire_image();
    // The result half starts as a copy of the source, so an Esc part-way
    // leaves source rows in the result pane, never an earlier result.
    run_operation(OperationId::DITHER_HALFTONE, work_area_rect(),
                  DitherSettings{item - DITHER_BURKES + METHOD_BURKES});
    redraw_work_area();
    show_status(STATUS_BLANK);
}
