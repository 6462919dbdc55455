// Options > Printer and Options > Printer_Res, and the printer label.
#include "commands/options.h"

#include "print/printer.h"
#include "print/streams.h"
#include "ui/menus.h"
#include "ui/screen.h"

// Shows the printer menus with the current printer's label beside them, and passes the chosen item
// to the printer settings. The printer type picks both the label and the resolution menu. A label
// whose block is null is not drawn.
void show_printer_label() {
    int line = printer_settings.printer_type == PRINTER_HP ? ML_HP_LABEL : ML_EPSON_LABEL;
    if (menu_state.line_blocks[line]) put_screen_block(512, 0, menu_state.line_blocks[line]);
}

int printer_menu(int line) {
    clear_menu_line();
    show_menu_line(menu_state.line_blocks[line]);
    show_printer_label();
    return select_menu(menu_descriptor(line));
}

void printer_type_command() { choose_printer(printer_menu(ML_PRINTER)); }

void printer_res_command() {
    choose_resolution(
        printer_menu(printer_settings.printer_type == PRINTER_HP ? ML_HP_RES : ML_EPSON_RES));
}
