// The point operations. One pass per row over the area's columns; the
// operation is chosen once per row, so the column loops are plain byte loops
// the compiler vectorizes.
#include "ops/point_ops.h"

#include <cstring>

#include "analysis/histogram_tables.h"
#include "core/state.h"
#include "ops/parallel_rows.h"
#include "ops/table_lookup.h"
#include "store/row_frame.h"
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

OperationResult apply_point_operation(uint8_t* buffer, uint32_t x, uint32_t width, uint32_t y,
                                      uint32_t depth, const PointSettings& settings) {
    OperationResult result;
    // In preview mode an area never reads past its half, nor writes past the
    // other: the result row of the last source row is the store's last.
    const OperationRows rows = operation_rows();
    const uint32_t first = x < rows.stride ? x : rows.stride;
    const uint32_t count = columns_inside(rows, x, width);
    const uint32_t row_end = y + rows_inside(rows, y, depth);
    flush_keys();
    if (!point_rows_parallel(rows, first, count, y, row_end, depth, settings, result))
        for (uint32_t r = y; r < row_end; ++r) {
            if (esc_pressed()) {
                result.stopped = true;
                break;
            }
            show_progress(uint32_t(r - y), depth, uint32_t(depth >> PROGRESS_SHIFT));
            read_source_rows(rows, buffer, r, 1);
            map_point_row(buffer, first, count, settings);
            write_result_row(rows, buffer, r);
            ++result.rows_done;
        }
    if (result.rows_done && count)
        result.written = {first, count, y + rows.result_offset,
                          result.rows_done};
    return result;
}

OperationResult point_area(const StoreRect& area, const PointSettings& settings) {
    return apply_point_operation(buffers.row_buffer_a, area.x, area.width, area.y,
                                 area.depth, settings);
}

OperationResult equalize_area(const StoreRect& area, const NoSettings&) {
    compute_histogram(area.x, area.width, area.y,
                      area.depth);
    PointSettings settings;
    settings.operation = POINT_EQUALIZE;
    settings.table = histogram.equalize_table;
    return point_area(area, settings);
}
