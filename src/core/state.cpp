// The records every layer shares, defined once for the run.
#include "core/state.h"

#include "core/errors.h"

ShellState shell;
WorkBuffers buffers;
ImageLimits image_limits;

uint32_t widest_row() {
    const uint32_t even = (image_limits.max_width + 1) & ~1u;
    return even > uint32_t(MAX_WIDTH) ? even : uint32_t(MAX_WIDTH);
}

size_t band_buffer_size() { return 9 * size_t(widest_row()); }

void fatal_checkpoint() {
    if (shell.fatal_error_seen) throw FatalErrorStop{};
}
