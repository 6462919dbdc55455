// Edit > Data and the point operations. One pass per row over the area's
// columns; the operation is chosen once per row, so the column loops are
// plain byte loops the compiler vectorizes.
#include "ops/point_ops.h"

#include <cstring>

#include "analysis/histogram_tables.h"
#include "core/state.h"
#include "curves/curves.h"
#include "curves/editor.h"
#include "display/selection.h"
#include "ops/area.h"
#include "ops/table_lookup.h"
#include "store/layout.h"
#include "store/row_store.h"
#include "ui/dialogs.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "ui/messages.h"
#include "ui/screen.h"

uint16_t edit_operation = 0;
uint8_t insert_value = 128;
uint8_t and_mask = 128;
uint8_t or_mask = 128;

namespace {

void map_through(uint8_t* p, uint32_t count, const uint8_t* table) {
    map_bytes(p, int(count), table);
}

}  // namespace

void map_point_row(uint8_t* row, uint32_t first, uint32_t count, uint16_t operation,
                   uint8_t value) {
    uint8_t* p = row + first;
    switch (operation) {
    case POINT_NEGATIVE:
        for (uint32_t i = 0; i < count; ++i) p[i] = uint8_t(~p[i]);
        break;
    case POINT_BIT_AND: {
        const uint8_t m = and_mask;
        for (uint32_t i = 0; i < count; ++i) p[i] = uint8_t(p[i] & m);
        break;
    }
    case POINT_BIT_OR: {
        const uint8_t m = or_mask;
        for (uint32_t i = 0; i < count; ++i) p[i] = uint8_t(p[i] | m);
        break;
    }
    case POINT_REMAP_GRAY: map_through(p, count, remap_curve); break;
    case POINT_INSERT: std::memset(p, value, count); break;
    case POINT_EQUALIZE: map_through(p, count, equalize_table); break;
    default: break;
    }
}

void apply_point_operation(uint8_t* buffer, uint16_t x, uint16_t width, uint16_t y,
                           uint16_t depth, uint8_t value) {
    const uint32_t stride = store_layout.row_stride;
    const uint32_t first = x < stride ? x : stride;
    const uint32_t end = uint32_t(x) + width < stride ? uint32_t(x) + width : stride;
    // In preview mode an area never reads past its half, nor writes past the
    // other: the result row of the last source row is the store's last.
    const uint32_t row_limit =
        store_layout.preview_mode ? store_layout.result_offset : store_layout.store_rows;
    const uint32_t row_end = uint32_t(y) + depth < row_limit ? uint32_t(y) + depth : row_limit;
    const uint16_t operation = edit_operation;
    flush_keys();
    for (uint32_t r = y; r < row_end; ++r) {
        if ((poll_key() & 0xFF) == 27) return;
        show_progress(uint16_t(r - y), depth, uint16_t(depth >> PROGRESS_SHIFT));
        store_read_row(buffer, stride, r, 0);
        map_point_row(buffer, first, end - first, operation, value);
        store_write_row(buffer, stride, r + store_layout.result_offset, 0);
    }
}

void point_area_operation() {
    const WorkArea& a = work_area;
    apply_point_operation(buffers.row_buffer_a, a.area_x, a.area_width, a.area_y, a.area_depth,
                          insert_value);
}

void equalize_area_operation() {
    const WorkArea& a = work_area;
    compute_histogram(buffers.row_buffer_a, a.area_x, a.area_width, a.area_y, a.area_depth);
    edit_operation = POINT_EQUALIZE;
    apply_point_operation(buffers.row_buffer_a, a.area_x, a.area_width, a.area_y, a.area_depth,
                          0);
}

namespace {

uint8_t ask_byte(uint8_t current) { return uint8_t(ask_value(current, 0, 255)); }

}  // namespace

void remap_gray_menu() {
    for (int item; (item = menu_choice(ML_REMAP)) != MENU_BACK;) {
        clear_message_area();
        if (item == 1) {
            edit_operation = POINT_REMAP_GRAY;
            run_area_operation(OP_POINT);
            return;
        }
        if (item == 2) edit_curve(1);
    }
}

void data_menu() {
    for (;;) {
        clear_menu_line();
        show_menu_line(menu_line_block[ML_DATA]);
        show_status(STATUS_BLANK);
        const int item = select_menu(menu_descriptor(ML_DATA));
        clear_message_area();
        switch (item) {
        case MENU_BACK: return;
        case 1:
            edit_operation = POINT_NEGATIVE;
            run_area_operation(OP_POINT);
            break;
        case 2: remap_gray_menu(); break;
        case 3:
            insert_value = ask_byte(insert_value);
            edit_operation = POINT_INSERT;
            run_area_operation(OP_POINT);
            break;
        case 4:
            edit_operation = POINT_BIT_AND;
            and_mask = ask_byte(and_mask);
            run_area_operation(OP_POINT);
            break;
        case 5:
            edit_operation = POINT_BIT_OR;
            or_mask = ask_byte(or_mask);
            run_area_operation(OP_POINT);
            break;
        case 6:
            if (store_layout.image_present) {
                run_area_operation(OP_EQUALIZE);
            } else {
                report_error(ERR_NO_IMAGE);
                clear_message_area();
            }
            break;
        default: break;
        }
    }
}
