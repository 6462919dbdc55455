// The Status panel: where the image, curves and filter came from, the image
// and store sizes, the memory, the printer and the mouse. Read-only; it puts
// back what it covered.
#include "shell/status_screen.h"

#include <cstdio>
#include <cstring>

#include "curves/curves.h"
#include "pcx/pcx_reader.h"
#include "print/printer.h"
#include "shell/shell.h"
#include "store/layout.h"
#include "store/row_store.h"
#include "ui/dialogs.h"
#include "ui/input.h"
#include "ui/messages.h"
#include "ui/screen.h"

namespace {

// The panel covers the left half of the image window.
constexpr int HALF_PANE = 294;

// A 13-byte name field, terminated even if the field itself is not.
struct NameField {
    char text[13];
    explicit NameField(const char* field) {
        std::memcpy(text, field, 12);
        text[12] = 0;
    }
};

// The depth can pass 32767 with a large store and be negative with a tiny
// one; it is shown as it is.
void show_depth_line(int row, int column) {
    const long long depth = store_layout.max_image_depth;
    char number[24];
    std::snprintf(number, sizeof number, "%lld", depth);
    show_status_line(row, column, "Maximum Image Depth  : %s", number);
}

}  // namespace

void show_status_line(int row, int column, const char* format, unsigned value) {
    std::snprintf(message_buffer, MESSAGE_BUFFER_SIZE, format, value);
    show_message_buffer(row, column);
}

void show_status_line(int row, int column, const char* format, const char* value) {
    std::snprintf(message_buffer, MESSAGE_BUFFER_SIZE, format, value ? value : "");
    show_message_buffer(row, column);
}

void status_screen() {
    const ViewLayout& v = view;
    const int r = v.view_top / 16 + 2;
    const int c = v.view_left / 8 + 2;
    hide_cursor();
    uint8_t* saved = buffers.screen_save_block;
    if (saved) save_screen_block(v.view_left - 1, v.view_top - 1, v.view_left + HALF_PANE + 3,
                                 v.view_bottom + 1, saved);
    frame_box(v.view_left - 1, v.view_top - 1, v.view_left + HALF_PANE, v.view_bottom + 1, 2, 0);

    show_status_line(r, c, "Image File           : %s", NameField(image_file_name).text);
    show_status_line(r + 1, c, "Remap Gray Curve     : %s", NameField(curve_files.remap_name).text);
    show_status_line(r + 2, c, "Black White Curve AVG: %s", NameField(curve_files.avg_name).text);
    show_status_line(r + 3, c, "Black White Curve THR: %s", NameField(curve_files.thr_name).text);
    show_status_line(r + 4, c, "User Filter          : %s", NameField(curve_files.user_filter_name).text);
    show_status_line(r + 5, c, "Print Curve          : %s", NameField(curve_files.print_name).text);
    show_status_line(r + 6, c, "Current Image Width  : %u", store_layout.image_width);
    show_status_line(r + 7, c, "Current Image Depth  : %u", store_layout.image_depth);
    show_status_line(r + 8, c, "Maximum Image Width  : %u", store_layout.row_stride);
    show_depth_line(r + 9, c);
    show_status_line(r + 10, c, "Ext Memory Allocated : %uK", row_store.extended_kb);
    show_status_line(r + 11, c, "Printer Selected     : %s", printer_settings.printer_name);
    show_status_line(r + 12, c, "Printer Resolution   : %u DPI",
                     unsigned(printer_settings.printer_dpi));
    show_status_line(r + 13, c, "Mouse Installed      : %s", mouse.mouse_present ? "Yes" : "No ");
    show_message(r + 22, c, "Press any key to continue");

    wait_key_or_button();

    fill_rect(v.view_left - 1, v.view_top - 1, v.view_left + HALF_PANE + 2, v.view_bottom + 1,
              background_color);
    hide_cursor();
    if (saved) put_screen_block(v.view_left - 1, v.view_top - 1, saved);
}
