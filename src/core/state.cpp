// The records every layer shares, defined once for the run.
#include "core/state.h"

#include "core/errors.h"

ShellState shell;
WorkBuffers buffers;

void fatal_checkpoint() {
    if (shell.fatal_error_seen) throw FatalErrorStop{};
}
