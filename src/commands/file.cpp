// File > Load, File > Save and File > Print: the questions, then the
// reader, the writer or the print job.
#include "commands/file.h"

#include <cstdio>
#include <cstring>

#include "commands/curve_files.h"
#include "commands/options.h"
#include "core/state.h"
#include "curves/curves.h"
#include "display/selection.h"
#include "history/undo.h"
#include "pcx/image_files.h"
#include "pcx/pcx_reader.h"
#include "pcx/pcx_report.h"
#include "pcx/pcx_writer.h"
#include "platform/platform.h"
#include "print/bands.h"
#include "print/printer.h"
#include "print/printing.h"
#include "store/layout.h"
#include "ui/chooser.h"
#include "ui/dialogs.h"
#include "ui/menus.h"
#include "ui/messages.h"
#include "ui/screen.h"
#include "view/view_layout.h"

namespace {

enum LoadItem : int {
    LOAD_IMAGE = 1,
    LOAD_CURVE = 2,
    LOAD_USER_FILTER = 3,
};

enum SaveItem : int {
    SAVE_IMAGE = 1,
    SAVE_CURVE = 2,
};

// Whether a read changed the store's shape or the image's size.
bool store_reshaped(const StoreLayout& before) {
    // The current layout is compared with a copy taken before the read, on four fields: row
    // stride, store rows, image width and image depth. A difference in one is enough; a change to
    // other layout fields goes unnoticed here.
    const StoreLayout& now = store_layout;
    return now.row_stride != before.row_stride || now.store_rows != before.store_rows ||
           now.image_width != before.image_width || now.image_depth != before.image_depth;
}



}  // namespace

// Saves the image while it is still whole, so this has to run before the reader writes rows. It
// may return without opening a change; end_load_change finds that out through change_open() and
// needs no flag from the caller.
void begin_load_change(int mode) {
    // Over an empty store a load is a change too once there is a history:
    // a load that failed part-way leaves no image while undo can still
    // bring one back. Only the first image of a run is no change.
    if (!store_layout.image_present && undo_count() == 0 && redo_count() == 0) return;
    change_begin(mode == LOAD_NEW ? "New" : "Append");
    change_save_image();
}

// Closes what begin_load_change opened, in one of three ways. With no change open, a successful
// read drops the history. With one open, a failed read that left the shape alone is cancelled, and
// anything else is kept as a step undo can take back, including a failed read that had already
// reshaped the store.
void end_load_change(bool taken, const StoreLayout& before, int mode) {
    if (!change_open()) {
        if (taken) history_forget();
        return;
    }
    // A read refused before the store was touched changed nothing.
    if (!taken && !store_reshaped(before)) return change_cancel();
    change_end();
    // After New the image is what the file holds. After Append it is the old image plus the file,
    // so it still counts as unsaved.
    if (taken && mode == LOAD_NEW) history_mark_saved();
}

void load_image_command() {
    const int mode = menu_choice(ML_LOAD_IMAGE);
    if (mode != LOAD_NEW && mode != LOAD_APPEND) return show_status(STATUS_BLANK);

    const int chosen = choose_image_file();
    clear_message_area();
    if (chosen < 0) return show_status(STATUS_BLANK);

    // Append keeps the current image and an empty store has none to lose, so the question is asked
    // only for New over an image.
    if (mode == LOAD_NEW && store_layout.image_present) {
        show_message(MESSAGE_LINE_4, MESSAGE_COLUMN, "Ok to Overwrite Current Image?");
        if (!confirm()) {
            clear_message_area();
            return show_status(STATUS_BLANK);
        }
    }

    std::snprintf(curve_files.chosen_file_name, sizeof curve_files.chosen_file_name, "%s", chooser.file_name_table[chosen]);
    clear_message_area();
    show_status(STATUS_LOADING);
    // A copy, not a reference: the read and lay_out_after_read can change store_layout, and both
    // lay_out_after_read and end_load_change need the old values.
    const StoreLayout before = store_layout;
    // Append begins at the row after the last one: an image 200 rows deep fills rows 0 to 199, so
    // reading starts at 200.
    const uint32_t first_row = mode == LOAD_NEW ? 0 : store_layout.image_depth;
    begin_load_change(mode);
    report_pcx_on_screen();
    const uint16_t result =
        load_image_file(buffers.row_buffer_a, curve_files.chosen_file_name, first_row, mode);
    show_status(STATUS_BLANK);
    // An error does not end the command. The layout still has to be settled and the change opened
    // above closed, or it would stay open into the next command.
    if (result != 0) report_error(result);
    show_status(STATUS_WORKING);

    const bool taken = lay_out_after_read(result, before, mode);
    // This copies as many bytes as image_file_name holds, so chosen_file_name must be at least
    // that large. An Append also takes over the name, not just a New.
    if (taken) std::memcpy(image_file_name, curve_files.chosen_file_name, sizeof image_file_name);
    // Comes after lay_out_after_read, because the shape comparison inside reads the layout as it
    // stands after the read.
    end_load_change(taken, before, mode);
    if (store_layout.preview_mode) prepare_result_half();
    show_status(STATUS_BLANK);
}

void save_image_command() {
    choose_work_area();
    if (area_cancelled) return;
    const char* typed = ask_file_name(8, ".PCX");
    if (!chooser.prompt_result) return;
    // Eight characters, ".PCX" and the terminator take 13 of the 14 bytes; snprintf cuts anything
    // longer and still terminates it. The name is used twice below, for the write and for the
    // history.
    char name[14];
    std::snprintf(name, sizeof name, "%s", typed);
    report_pcx_on_screen();
    const uint16_t result = pcx_write(name, work_area.area_x, work_area.area_width,
                                      work_area.area_y, work_area.area_depth);
    if (result != 0) return report_pcx_write_failure(result);
    // The file now holds the image as it is: nothing unsaved.
    const WorkArea& a = work_area;
    const StoreLayout& s = store_layout;
    // Only an area equal to the whole image marks it saved. The first row is compared with top_row
    // and not 0, since area rows are store rows. Saving 399 rows of a 400-row image writes the
    // file but leaves the image unsaved.
    if (a.area_x == 0 && a.area_width == s.image_width && a.area_y == s.top_row &&
        a.area_depth == s.image_depth)
        history_mark_saved_as(name);
}

void report_pcx_on_screen() {
    PcxReport report;
    report.progress = show_progress;
    report.saving = [](bool on) { show_status(on ? STATUS_SAVING : STATUS_BLANK); };
    report.rows_read = clear_message_area;
    set_pcx_report(report);
}

void report_pcx_write_failure(uint16_t code) {
    if (code == ERR_DISK_SPACE) report_error(ERR_DISK_SPACE);
    report_error(ERR_WRITING_FILE);
}

void load_menu() {
    switch (menu_choice(ML_LOAD)) {
        case LOAD_IMAGE: load_image_command(); break;
        case LOAD_CURVE: load_curve_command(); break;
        case LOAD_USER_FILTER: load_user_filter_command(); break;
        default: break;
    }
}

void save_menu() {
    switch (menu_choice(ML_SAVE)) {
        case SAVE_IMAGE:
            // The check for an image is made here because save_image_command does not make it.
            // Saving a curve needs no image and skips it.
            if (store_layout.image_present)
                save_image_command();
            else
                report_error(ERR_NO_IMAGE);
            break;
        case SAVE_CURVE: save_curve_command(); break;
        default: break;
    }
}

// The job is begun before the printer is asked for its status, so the two early exits after that
// point, printer not ready and No, must each end it.
void print_command() {
    const int method = printer_menu(ML_PRINT);
    if (method < METHOD_THRESHOLD || method > METHOD_HALFTONE_3) return;
    begin_print_job();
    if (printer_status_error()) {
        platform::printer_end_job();
        platform::say_printer_failed();
        report_error(ERR_PRINTER_NOT_READY);
        return;
    }
    // The answer replaces the stored threshold before the Yes/No question, so it is kept as the
    // next starting value even after No. The limits 0 and 255 make the cast to a byte lossless.
    if (method == METHOD_THRESHOLD)
        printer_settings.print_threshold =
            uint8_t(ask_value(printer_settings.print_threshold, 0, 255));
    if (!confirm()) {
        platform::printer_end_job();
        return;
    }
    show_status(STATUS_PRINTING);
    const bool ok = print_job(method);
    show_status(STATUS_BLANK);
    if (!ok) {
        platform::say_printer_failed();
        report_error(ERR_PRINTER_NOT_READY);
    }
}
