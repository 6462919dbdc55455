// The operation frame: one place that names every area operation by its code.
#include "ops/area.h"

#include "display/render.h"
#include "display/selection.h"
#include "ops/filters.h"
#include "ops/geometry.h"
#include "ops/point_ops.h"
#include "ops/spots.h"
#include "store/layout.h"
#include "ui/messages.h"

namespace {

struct OperationEntry {
    int code;
    AreaOperationFn run;
};

// Every area operation, by the code its command passes. A code missing here
// runs nothing; its area is still chosen and redrawn.
constexpr OperationEntry OPERATIONS[] = {
    {OP_POINT, point_area_operation},
    {OP_EQUALIZE, equalize_area_operation},
    {OP_BLACK_WHITE, black_white_area},
    {OP_SHARPEN, sharpen_area},
    {OP_BLUR, blur_area},
    {OP_SPOT_REMOVE, spot_remove_area},
    {OP_SPOT_FILL, spot_fill_area},
    {OP_AVERAGE, average_area},
    {OP_GRADIENT, gradient_area},
    {OP_USER_FILTER, user_filter_area},
    {OP_ROTATE, rotate_work_area},
    {OP_MIRROR, mirror_work_area},
};

}  // namespace

AreaOperationFn area_operation(int code) {
    for (const OperationEntry& entry : OPERATIONS)
        if (entry.run && entry.code == code) return entry.run;
    return nullptr;
}

int run_area_operation(int code) {
    choose_work_area();
    if (area_cancelled != 0) return 0;
    show_status(STATUS_WORKING);
    prepare_result_half();
    if (AreaOperationFn run = area_operation(code)) run();
    redraw_work_area();
    return 1;
}
