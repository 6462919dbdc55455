// Every operation that changes the image, named by its menu item: one table
// through which anything (menus, scripts, undo) can run an operation with
// its settings, or ask first which store rectangle it will write.
#pragma once

#include <cstdint>
#include <string_view>
#include <variant>

#include "core/operation.h"
#include "ops/filters.h"
#include "ops/geometry.h"
#include "ops/point_ops.h"
#include "ops/resize.h"
#include "ops/spots.h"
#include "print/dither.h"

enum class OperationId : uint8_t {
    NEGATIVE,
    REMAP_GRAY,
    INSERT,
    BIT_AND,
    BIT_OR,
    EQUALIZE,
    SHARPEN,
    BLUR,
    BLACK_WHITE,
    SPOTREMOVE,
    SPOTFILL,
    AVERAGE,
    EDGE,
    USER_FILTER,
    ROTATE,
    MIRROR,
    COPY,
    XOR_COPY,
    AND_COPY,
    OR_COPY,
    RESIZE_AREA,
    REDUCE_ALL,
    DITHER_HALFTONE,
};

// The settings of any operation; each entry takes its own type and runs with
// that type's defaults when given another.
using OperationSettings =
    std::variant<NoSettings, PointSettings, StrengthSettings, UserFilterSettings,
                 BlackWhiteSettings, GradientSettings, SpotRemoveSettings, SpotFillSettings,
                 CopySettings, ResizeSettings, ReduceSettings, DitherSettings>;

// What an operation works on.
enum class OperationScope : uint8_t {
    AREA,         // the area given
    WHOLE_IMAGE,  // the whole image; the area is not looked at
};

struct Operation {
    const char* name;  // the menu item's text
    OperationId id;
    OperationScope scope;
    // Runs over the area (source rows), writing where results go: the same
    // rows in place, the result half in preview mode.
    OperationResult (*run)(const StoreRect& area, const OperationSettings& settings);
    // The store rectangle the run may write, for keeping those bytes first.
    // Besides it, the window filters set the two margin rows above the image
    // to black, which they hold after any such filter.
    StoreRect (*will_write)(const StoreRect& area, const OperationSettings& settings);
};

// Every operation, in menu order.
extern const Operation OPERATIONS[];
extern const size_t OPERATION_COUNT;

const Operation& operation(OperationId id);
// The operation of a menu item's text (nullptr for none). The point
// operations, the filters and the copies are named by their own items;
// "Edge" runs the gradient its settings choose, "Dither/Halftone" the
// method its settings choose.
const Operation* find_operation(std::string_view name);

// Prepares the result half (preview mode) and runs the operation: what a
// caller without a menu does.
OperationResult run_operation(OperationId id, const StoreRect& area,
                              const OperationSettings& settings);

// The rectangle an area operation writes: the area where its results go.
StoreRect area_will_write(const StoreRect& area);
