// The records every layer shares, defined once for the run.
#include "core/state.h"

ShellState shell;
WorkBuffers buffers;
