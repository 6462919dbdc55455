// Start-up in its fixed order, the main menu loop, the File and Options
// menus and the two ends of a run.
#include "shell/shell.h"

#include <new>

#include "commands/analyze.h"
#include "commands/data.h"
#include "commands/dither.h"
#include "commands/file.h"
#include "commands/filter.h"
#include "commands/options.h"
#include "commands/position.h"
#include "commands/size.h"
#include "commands/paint.h"
#include "curves/curves.h"
#include "curves/editor.h"
#include "display/palette.h"
#include "display/preview.h"
#include "display/render.h"
#include "display/scroll.h"
#include "display/zoom.h"
#include "platform/platform.h"
#include "shell/history_keys.h"
#include "shell/status_screen.h"
#include "view/view_layout.h"
#include "store/layout.h"
#include "store/row_store.h"
#include "ui/dialogs.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "ui/messages.h"
#include "ui/screen.h"
#include "ui/shown.h"

namespace {

// The three title rows, each a 43-character line written from column 19.
constexpr int TITLE_COLUMN = 19;
constexpr const char* TITLE_ROWS[3] = {
    "                 QUILLORA                  ",
    "         V1.0                              ",
    "        For 8-Bit Gray PCX Images          ",
};
constexpr int TITLE_FIRST_ROW = 6;
constexpr int STATUS_ROW = 24;

// One work buffer; a failed allocation is fatal but the others are still
// tried so that every shortage is named.
uint8_t* allocate_buffer(size_t size) {
    uint8_t* block = new (std::nothrow) uint8_t[size]();
    if (!block) fatal_error(FATAL_NO_MEMORY);
    return block;
}

// Without a driver, or after a refused allocation, there is no block and the
// driver refuses to free it: the user is told, as after any failed free.
void free_row_store() {
    if (!store_free(row_store.store_handle))
        platform::text_line("ERROR - Deallocating Extended Memory");
    row_store.store_handle = platform::XMS_NO_HANDLE;
}

enum MainItem : int {
    MAIN_FILE = 1,
    MAIN_DISPLAY = 2,
    MAIN_EDIT = 3,
    MAIN_ANALYZE = 4,
    MAIN_OPTIONS = 5,
    MAIN_STATUS = 6,
};

enum FileItem : int { FILE_LOAD = 1, FILE_SAVE = 2, FILE_PRINT = 3, FILE_EXIT = 4 };

enum OptionsItem : int {
    OPTIONS_COLOR = 1,
    OPTIONS_PREVIEW_MODE = 2,
    OPTIONS_PRINTER = 3,
    OPTIONS_PRINTER_RES = 4,
    OPTIONS_PRINT_CURVE = 5,
};

enum EditItem : int {
    EDIT_DATA = 1,
    EDIT_FILTER = 2,
    EDIT_SIZE = 3,
    EDIT_POSITION = 4,
    EDIT_DITHER_HALFTONE = 5,
};

// Menu items that act on the image are refused while none is loaded.
bool image_needed() {
    if (store_layout.image_present) return true;
    report_error(ERR_NO_IMAGE);
    return false;
}

}  // namespace

void check_display_adapter() {
    platform::VideoConfig config = platform::video_config();
    if (!config.vga) {
        fatal_error(FATAL_NO_VGA);
        platform::exit_program(1);
    }
    platform::set_graphics_mode();
    config = platform::video_config();
    shell.screen_max_x = config.pixel_columns - 1;
    shell.screen_max_y = config.pixel_rows - 1;
    shell.colour_count = config.colours;
    fill_rect(0, 0, shell.screen_max_x, shell.screen_max_y, background_color);
}

void show_title_screen() {
    for (int i = 0; i < 3; ++i)
        show_text(TITLE_FIRST_ROW + i, TITLE_COLUMN, title_color, TITLE_ROWS[i]);
    show_text(STATUS_ROW, 35, title_color, "Loading...");
}

void allocate_work_buffers() {
    allocate_screen_blocks();
    // Resize_Area scales a whole row into it.
    buffers.scratch_buffer =
        allocate_buffer(std::max<size_t>(SCRATCH_BUFFER_SIZE, widest_row()));
    buffers.band_buffer_a = allocate_buffer(band_buffer_size());
    buffers.band_buffer_b = allocate_buffer(band_buffer_size());
    buffers.row_buffer_a = allocate_buffer(widest_row());
    buffers.row_buffer_b = allocate_buffer(widest_row());
    buffers.screen_save_block = allocate_buffer(SCREEN_SAVE_SIZE);
}

void set_defaults() {
    for (int k = 0; k < 256; ++k)
        for (int c = 0; c < 3; ++c) buffers.pcx_gray_palette[3 * k + c] = uint8_t(k);
    // The first pattern of each spot pair is shown first.
    filter_menu_state.remove_pattern_index = 1;
    filter_menu_state.fill_pattern_index = 1;
    set_number_format();
    view.view_left = 24;
    view.view_top = 68;
    view.view_right = view.view_left + view.pane_width - 1;
    view.view_bottom = view.view_top + view.view_depth - 1;
    view.plot_origin_x = view.view_left + 76;
    view.plot_origin_y = view.view_bottom - 30;
    platform::set_origin(0, 0);
    capture_row_block();
}

void load_default_files() {
    curve_files.loading_defaults = 1;
    // Every file is tried, so that each missing one is named before the run
    // ends; the readers open the fields without their trailing blanks.
    locate_default_files();
    if (default_file_readable(curve_files.avg_name)) read_curve_file(curve_files.avg_name, avg_curve, 256);
    if (default_file_readable(curve_files.thr_name)) read_curve_file(curve_files.thr_name, thr_curve, 256);
    if (default_file_readable(curve_files.remap_name)) read_curve_file(curve_files.remap_name, remap_curve, 256);
    if (default_file_readable(curve_files.print_name)) read_curve_file(curve_files.print_name, print_curve, 256);
    if (default_file_readable(curve_files.user_filter_name)) read_filter_file(user_filter.values, 9, curve_files.user_filter_name);
    apply_layout();
    update_scroll_limits();
    shell.layout_dirty = 1;
    curve_files.loading_defaults = 0;
}

void end_title_screen() {
    show_text(STATUS_ROW, 31, title_color, "                   ");
    show_text(STATUS_ROW, 28, title_color, "Press any key to continue");
    wait_key_or_button();
    fill_rect(0, 0, shell.screen_max_x, shell.screen_max_y, background_color);
}

void start_up() {
    // Scripts ask what the program shows from its first wait on.
    install_ui_seam();
    check_display_adapter();
    blank_palette();
    set_palette_entry(title_color, palette_colour(60, 60, 60));
    // The menu texts are constant data; nothing to fill at run time.
    show_title_screen();
    open_row_store();
    allocate_work_buffers();
    // After a failed allocation the run ends at the checkpoint below, once
    // the driver has been looked at.
    if (buffers.row_buffer_a) clear_rows_from(0);
    // Without a driver the store has no row to clear, but the run ends here
    // all the same, as it would at the first row written.
    if (store_detect_driver() == 0xFFFF) fatal_checkpoint();
    reset_mouse();
    limit_mouse_to_screen();
    set_defaults();
    load_default_files();
    fatal_checkpoint();
    build_menu_lines();
    install_scroll_hooks();
    install_paint_hooks();
    install_history_keys();
    end_title_screen();
    apply_default_palette();
}

void main_menu_loop() {
    for (;;) {
        while (platform::file_dropped()) load_dropped_file();
        clear_menu_line();
        show_menu_line(menu_state.line_blocks[ML_MAIN]);
        clear_message_area();
        redraw_view();
        switch (select_menu(menu_descriptor(ML_MAIN))) {
        case MAIN_FILE: file_menu(); break;
        case MAIN_DISPLAY: if (image_needed()) display_menu(); break;
        case MAIN_EDIT: if (image_needed()) edit_menu(); break;
        case MAIN_ANALYZE: if (image_needed()) analyze_command(); break;
        case MAIN_OPTIONS: options_menu(); break;
        case MAIN_STATUS: status_screen(); break;
        case MENU_BACK: limit_mouse_to_screen(); break;
        default: break;
        }
    }
}

void file_menu() {
    switch (menu_choice(ML_FILE)) {
    case FILE_LOAD: load_menu(); break;
    case FILE_SAVE: save_menu(); break;
    case FILE_PRINT: if (image_needed()) print_command(); break;
    case FILE_EXIT: if (confirm()) exit_normally(); break;
    default: break;
    }
}

void options_menu() {
    switch (menu_choice(ML_OPTIONS)) {
    case OPTIONS_COLOR: color_command(); break;
    case OPTIONS_PREVIEW_MODE: preview_mode_command(); break;
    case OPTIONS_PRINTER: printer_type_command(); break;
    case OPTIONS_PRINTER_RES: printer_res_command(); break;
    case OPTIONS_PRINT_CURVE: edit_curve(CURVE_PRINT); break;
    default: break;
    }
}

void edit_menu() {
    for (;;) {
        clear_menu_line();
        show_menu_line(menu_state.line_blocks[ML_EDIT]);
        clear_message_area();
        switch (select_menu(menu_descriptor(ML_EDIT))) {
        case EDIT_DATA: data_menu(); break;
        case EDIT_FILTER: filter_menu(); break;
        case EDIT_SIZE: size_menu(); break;
        case EDIT_POSITION: position_menu(); break;
        case EDIT_DITHER_HALFTONE: dither_command(); break;
        case MENU_BACK: return;
        default: break;
        }
    }
}

void exit_normally() {
    platform::set_text_mode();
    free_row_store();
    platform::exit_program(0);
}

// A fatal error ends the run with a failure code, so that a caller can tell
// it from a normal exit.
void exit_after_fatal() {
    free_row_store();
    platform::text_line("Press any key to continue");
    wait_key_or_button();
    platform::exit_program(1);
}
