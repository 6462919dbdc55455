// The frame of the menu commands that run an operation over an area.
#include "commands/area_command.h"

#include "display/render.h"
#include "display/selection.h"
#include "store/layout.h"
#include "ui/messages.h"

StoreRect work_area_rect() {
    const WorkArea& a = work_area;
    return {a.area_x, a.area_width, a.area_y, a.area_depth};
}

std::optional<OperationResult> run_area_command(OperationId id, const OperationSettings& settings) {
    choose_work_area();
    if (area_cancelled) return std::nullopt;
    show_status(STATUS_WORKING);
    const OperationResult result = run_operation(id, work_area_rect(), settings);
    redraw_work_area();
    return result;
}
