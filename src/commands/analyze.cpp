// The Analyze menu. A plot stays on the screen while the menu waits, so the
// user can switch between the two; Histogram first removes it so that an
// area can be dragged over the image.
#include "commands/analyze.h"

#include "analysis/histogram_tables.h"
#include "core/state.h"
#include "curves/plot.h"
#include "display/selection.h"
#include "ui/menus.h"
#include "ui/messages.h"
#include "ui/screen.h"

namespace {

// The items of "Histogram  Equalization".
enum AnalyzeItem : int { ANALYZE_HISTOGRAM = 1, ANALYZE_EQUALIZATION = 2 };

void plot_table(const uint8_t* table, uint32_t top_label) {
    clear_plot_area();
    frame_plot_area();
    draw_plot_axes(0, PLOT_COLUMNS, top_label);
    draw_plot_columns(table, 0, PLOT_COLUMNS);
}

void histogram_item() {
    restore_plot_area();
    choose_work_area();
    if (area_cancelled) return;
    show_status(STATUS_WORKING);
    const WorkArea& a = work_area;
    const uint32_t max = compute_histogram(a.area_x, a.area_width, a.area_y,
                                           a.area_depth);
    plot_table(histogram.plot_table, max);
    show_status(STATUS_BLANK);
}

}  // namespace

void analyze_command() {
    menu_state.scroll_keys_enabled = 0;
    save_plot_area();
    for (;;) {
        clear_menu_line();
        show_menu_line(menu_state.line_blocks[ML_ANALYZE]);
        clear_message_area();
        const int item = select_menu(menu_descriptor(ML_ANALYZE));
        if (item == MENU_BACK) break;
        if (item == ANALYZE_HISTOGRAM) histogram_item();
        // Nothing is computed: the table of the last Histogram or Equalize.
        if (item == ANALYZE_EQUALIZATION) plot_table(histogram.equalize_table, 255);
    }
    restore_plot_area();
    menu_state.scroll_keys_enabled = 1;
}
