// The frame in which every area operation runs, and the codes that name the
// operations.
#pragma once

enum AreaOperation : int {
    OP_POINT = 1,
    OP_BLACK_WHITE = 5,
    OP_SHARPEN = 7,
    OP_BLUR = 8,
    OP_SPOT_REMOVE = 9,
    OP_SPOT_FILL = 10,
    OP_AVERAGE = 11,
    OP_EQUALIZE = 13,
    OP_GRADIENT = 14,
    OP_ROTATE = 17,
    OP_MIRROR = 18,
    OP_USER_FILTER = 20,
};

// An operation over work_area; it reads source rows and writes each result
// to its row + result_offset.
using AreaOperationFn = void (*)();

// The operation of a code, or nullptr for a code that has none.
AreaOperationFn area_operation(int code);

// Chooses the area, shows "Working...", prepares the result half, runs the
// operation of the code and redraws the area. Returns 1 when an area was
// chosen (even if the operation was stopped with Esc), 0 when the choice was
// cancelled.
int run_area_operation(int code);
