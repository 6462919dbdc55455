// The point operations. One pass per row over the area's columns; the
// operation is chosen once per row, so the column loops are plain byte loops
// the compiler vectorizes.
#include "ops/point_ops.h"

#include <cstring>

#include "analysis/histogram_tables.h"
#include "core/state.h"
#include "ops/table_lookup.h"
#include "store/layout.h"
#include "store/row_store.h"
#include "ui/input.h"
#include "ui/messages.h"

namespace {

void map_through(uint8_t* p, uint32_t count, const uint8_t* table) {
    if (!table) return;
    map_bytes(p, int(count), table);
}

}  // namespace

void map_point_row(uint8_t* row, uint32_t first, uint32_t count, const PointSettings& settings) {
    uint8_t* p = row + first;
    const uint8_t value = settings.value;
    switch (settings.operation) {
    case POINT_NEGATIVE:
        for (uint32_t i = 0; i < count; ++i) p[i] = uint8_t(~p[i]);
        break;
    case POINT_BIT_AND:
        for (uint32_t i = 0; i < count; ++i) p[i] = uint8_t(p[i] & value);
        break;
    case POINT_BIT_OR:
        for (uint32_t i = 0; i < count; ++i) p[i] = uint8_t(p[i] | value);
        break;
    case POINT_REMAP_GRAY:
    case POINT_EQUALIZE: map_through(p, count, settings.table); break;
    case POINT_INSERT: std::memset(p, value, count); break;
    default: break;
    }
}

OperationResult apply_point_operation(uint8_t* buffer, uint16_t x, uint16_t width, uint16_t y,
                                      uint16_t depth, const PointSettings& settings) {
    OperationResult result;
    const uint32_t stride = store_layout.row_stride;
    const uint32_t first = x < stride ? x : stride;
    const uint32_t end = uint32_t(x) + width < stride ? uint32_t(x) + width : stride;
    // In preview mode an area never reads past its half, nor writes past the
    // other: the result row of the last source row is the store's last.
    const uint32_t row_limit = source_rows_limit();
    const uint32_t row_end = uint32_t(y) + depth < row_limit ? uint32_t(y) + depth : row_limit;
    flush_keys();
    for (uint32_t r = y; r < row_end; ++r) {
        if ((poll_key() & 0xFF) == 27) {
            result.stopped = true;
            break;
        }
        show_progress(uint16_t(r - y), depth, uint16_t(depth >> PROGRESS_SHIFT));
        store_read_row(buffer, stride, r, 0);
        map_point_row(buffer, first, end - first, settings);
        store_write_row(buffer, stride, r + store_layout.result_offset, 0);
        ++result.rows_done;
    }
    if (result.rows_done && end > first)
        result.written = {uint16_t(first), uint16_t(end - first), uint32_t(y) + store_layout.result_offset,
                          result.rows_done};
    return result;
}

OperationResult point_area(const StoreRect& area, const PointSettings& settings) {
    return apply_point_operation(buffers.row_buffer_a, area.x, area.width, uint16_t(area.y),
                                 uint16_t(area.depth), settings);
}

OperationResult equalize_area(const StoreRect& area, const NoSettings&) {
    compute_histogram(buffers.row_buffer_a, area.x, area.width, uint16_t(area.y),
                      uint16_t(area.depth));
    PointSettings settings;
    settings.operation = POINT_EQUALIZE;
    settings.table = equalize_table;
    return point_area(area, settings);
}
