// Dither/Halftone in the store: the whole image to black and white by
// Burkes or a halftone screen, in place or into the result half in preview
// mode.
#pragma once

#include "core/operation.h"
#include "print/bands.h"

struct DitherSettings {
    int method = METHOD_BURKES;  // a DitherMethod other than Threshold
};

// Converts the image band by band; Esc between bands stops it, the bands
// done stay done. The result half must hold a copy of the source first, so
// that an Esc part-way leaves source rows there, never an earlier result.
OperationResult dither_image(const DitherSettings& settings);
// What it writes: the stored rows of the image, whole.
StoreRect dither_will_write();
