// Zoom_In painting kept for undo. The magnified view paints pixels through
// the display; the change that keeps them is opened here, with the other
// commands that change the image.
#include "commands/paint.h"

#include "display/zoom_view.h"
#include "history/undo.h"

namespace {

void keep_painted(const StoreRect& piece) {
    if (!change_open()) change_begin("Zoom_In");
    change_save_rect(UndoRect{piece.x, piece.width, piece.y, piece.depth});
}

void end_stroke() {
    if (change_open()) change_end();
}

}  // namespace

void install_paint_hooks() {
    paint_hooks.before_paint = keep_painted;
    paint_hooks.stroke_end = end_stroke;
}
