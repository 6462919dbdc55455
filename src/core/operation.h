// What every image operation takes and gives back: the rectangle of store
// rows and columns it works on, and how its run ended.
#pragma once

#include <cstdint>

// Columns x .. x + width - 1 of store rows y .. y + depth - 1.
struct StoreRect {
    uint32_t x = 0;
    uint32_t width = 0;
    uint32_t y = 0;
    uint32_t depth = 0;
    bool empty() const { return width == 0 || depth == 0; }
    bool operator==(const StoreRect&) const = default;
};

struct OperationResult {
    uint32_t rows_done = 0;
    bool stopped = false;   // Esc ended the run early; the rows done stay done
    uint32_t changed = 0;   // the pixels it counts as changed (the spot filters)
    StoreRect written;      // the store rows and columns it wrote
};

// The settings of an operation that has none.
struct NoSettings {};
