// The frame of every menu command that runs an operation over an area.
#pragma once

#include <optional>

#include "core/operation.h"
#include "ops/operations.h"

// work_area as the rectangle an operation takes.
StoreRect work_area_rect();

// Chooses the area ("Entire_Image  Select_Area", then Yes/No), shows
// "Working...", prepares the result half, runs the operation over the area
// and redraws it. Nothing when the choice was cancelled; else the result (an
// operation stopped with Esc included).
std::optional<OperationResult> run_area_command(OperationId id, const OperationSettings& settings);
