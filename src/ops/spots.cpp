// SpotRemove and SpotFill: a pixel whose value equals the pattern's centre
// and whose eight neighbours fit the pattern becomes white (SpotRemove) or
// black (SpotFill). Both run through the band frame, so every decision looks
// at source pixels only.
#include "ops/spots.h"

#include <cstdio>

#include "core/state.h"
#include "curves/curves.h"
#include "display/selection.h"
#include "ops/area.h"
#include "ops/band_frame.h"
#include "ops/row_forms.h"
#include "ui/messages.h"
#include "ui/dialogs.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "ui/screen.h"

// An entry of 1, which a black-and-white pixel never has, accepts any
// neighbour in SpotRemove's test (each neighbour must differ from its entry).
const SpotPattern remove_pattern_1 = {{1, 255, 1, 255, 255, 255, 1, 255, 1}};
const SpotPattern remove_pattern_2 = {{0, 0, 0, 0, 255, 0, 0, 0, 0}};
const SpotPattern fill_pattern_1 = {{255, 255, 255, 255, 0, 255, 255, 255, 255}};
const SpotPattern fill_pattern_2 = {{0, 0, 0, 0, 0, 0, 0, 0, 0}};

const SpotPattern* remove_pattern = &remove_pattern_1;
uint8_t remove_pattern_index = 1;
const SpotPattern* fill_pattern = &fill_pattern_1;
uint8_t fill_pattern_index = 1;
uint32_t spots_removed = 0;
uint32_t spots_filled = 0;

namespace {

constexpr int CENTRE = 4;

bool is_pixel_value(int16_t v) { return v >= 0 && v <= 255; }

struct SpotContext {
    int kind;
    const SpotPattern* pattern;
};

uint32_t spot_kernel(const uint8_t* const* rows, uint8_t* out, uint16_t x, uint16_t width,
                     const void* context) {
    const auto* c = static_cast<const SpotContext*>(context);
    return spot_row(rows, out, x, width, c->kind, *c->pattern);
}

void show_count(const char* format, uint32_t count) {
    std::snprintf(message_buffer, MESSAGE_BUFFER_SIZE, format, static_cast<unsigned long>(count));
    show_message_buffer(MESSAGE_LINE_3, MESSAGE_COLUMN);
    show_message(MESSAGE_LINE_4, MESSAGE_COLUMN, "Press any key to continue");
    wait_key_or_button();
}

}  // namespace

void set_initial_spot_patterns() {
    remove_pattern = &remove_pattern_1;
    remove_pattern_index = 1;
    fill_pattern = &fill_pattern_1;
    fill_pattern_index = 1;
}

bool spot_remove_matches(const uint8_t* neighbourhood, const SpotPattern& pattern) {
    for (int j = 0; j < 9; ++j)
        if (j != CENTRE && neighbourhood[j] == pattern.values[j]) return false;
    return true;
}

bool spot_fill_matches(const uint8_t* neighbourhood, const SpotPattern& pattern) {
    for (int j = 0; j < 9; ++j)
        if (j != CENTRE && neighbourhood[j] != pattern.values[j]) return false;
    return true;
}

namespace {

ROW_KERNEL_BODY
uint32_t spot_body(const uint8_t* const* rows, uint8_t* out, uint16_t x, uint16_t width, int kind,
                   const SpotPattern& pattern) {
    const int16_t* e = pattern.values;
    // A centre entry outside 0..255 matches no pixel; so, for SpotFill, does
    // any entry outside that range.
    if (!is_pixel_value(e[CENTRE])) return 0;
    uint8_t value[9];
    uint8_t any[9];  // 1 where SpotRemove's entry can equal no pixel
    for (int j = 0; j < 9; ++j) {
        if (kind == SPOT_FILL && !is_pixel_value(e[j])) return 0;
        value[j] = uint8_t(e[j]);
        any[j] = is_pixel_value(e[j]) ? 0 : 1;
    }
    const uint8_t* a = rows[0];
    const uint8_t* b = rows[1];
    const uint8_t* c = rows[2];
    const int end = x + width;
    uint32_t count = 0;
    if (kind == SPOT_REMOVE) {
        for (int i = x; i < end; ++i) {
            const uint8_t m = uint8_t(
                (b[i] == value[4]) & ((a[i - 1] != value[0]) | any[0]) &
                ((a[i] != value[1]) | any[1]) & ((a[i + 1] != value[2]) | any[2]) &
                ((b[i - 1] != value[3]) | any[3]) & ((b[i + 1] != value[5]) | any[5]) &
                ((c[i - 1] != value[6]) | any[6]) & ((c[i] != value[7]) | any[7]) &
                ((c[i + 1] != value[8]) | any[8]));
            out[i] = uint8_t(b[i] & (m - 1));  // 0 where it matched
            count += m;
        }
    } else if (kind == SPOT_FILL) {
        for (int i = x; i < end; ++i) {
            const uint8_t m = uint8_t((b[i] == value[4]) & (a[i - 1] == value[0]) &
                                      (a[i] == value[1]) & (a[i + 1] == value[2]) &
                                      (b[i - 1] == value[3]) & (b[i + 1] == value[5]) &
                                      (c[i - 1] == value[6]) & (c[i] == value[7]) &
                                      (c[i + 1] == value[8]));
            out[i] = uint8_t(b[i] | (0 - m));  // 255 where it matched
            count += m;
        }
    }
    return count;
}

}  // namespace

uint32_t spot_row(const uint8_t* const* rows, uint8_t* out, uint16_t x, uint16_t width, int kind,
                  const SpotPattern& pattern) {
    return run_row_form<spot_body>(rows, out, x, width, kind, pattern);
}

uint16_t spot_filter(uint8_t* band, uint8_t* row, int kind, uint16_t x, uint16_t width,
                     uint16_t y, uint16_t depth) {
    const SpotContext context{kind, kind == SPOT_FILL ? fill_pattern : remove_pattern};
    BandJob job;
    job.band = band;
    job.row = row;
    job.above = 1;
    job.below = 1;
    job.x = x;
    job.width = width;
    job.y = y;
    job.depth = depth;
    job.kernel = spot_kernel;
    job.context = &context;
    const BandResult done = run_band_frame(job);
    if (kind == SPOT_FILL)
        spots_filled += done.changed;
    else if (kind == SPOT_REMOVE)
        spots_removed += done.changed;
    return done.rows_done;
}

void spot_remove_area() {
    const WorkArea& a = work_area;
    spot_filter(buffers.band_buffer_b, buffers.row_buffer_a, SPOT_REMOVE, a.area_x, a.area_width,
                a.area_y, a.area_depth);
}

void spot_fill_area() {
    const WorkArea& a = work_area;
    spot_filter(buffers.band_buffer_b, buffers.row_buffer_a, SPOT_FILL, a.area_x, a.area_width,
                a.area_y, a.area_depth);
}

bool spot_pattern_menu(int kind) {
    scroll_keys_enabled = 0;
    save_panel_area();
    show_message(MESSAGE_LINE_4, MESSAGE_COLUMN, "[For Black/White Images]");
    bool chosen = false;
    for (;;) {
        const SpotPattern* current = kind == SPOT_FILL ? fill_pattern : remove_pattern;
        show_matrix(current->values, 3, " %02X");
        const int item = menu_choice(ML_SPOT);
        if (item == 1) {
            chosen = true;
            break;
        }
        if (item != 2) break;
        if (kind == SPOT_FILL) {
            fill_pattern_index = fill_pattern_index == 1 ? 2 : 1;
            fill_pattern = fill_pattern_index == 1 ? &fill_pattern_1 : &fill_pattern_2;
        } else {
            remove_pattern_index = remove_pattern_index == 1 ? 2 : 1;
            remove_pattern = remove_pattern_index == 1 ? &remove_pattern_1 : &remove_pattern_2;
        }
    }
    clear_message_area();
    restore_panel_area();
    scroll_keys_enabled = 1;
    return chosen;
}

void spot_remove_command() {
    if (!spot_pattern_menu(SPOT_REMOVE)) return;
    spots_removed = 0;
    if (run_area_operation(OP_SPOT_REMOVE) == 1) show_count("%lu Spot(s) Removed", spots_removed);
}

void spot_fill_command() {
    if (!spot_pattern_menu(SPOT_FILL)) return;
    spots_filled = 0;
    if (run_area_operation(OP_SPOT_FILL) == 1) show_count("%lu Spot(s) Filled", spots_filled);
}
