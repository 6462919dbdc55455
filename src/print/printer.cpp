// Printing and the printer settings. The printer streams and the settings
// commands are built later; for now each command shows its menu with the
// printer label and returns without changing anything.
#include "print/printer.h"

#include "ui/menus.h"
#include "ui/screen.h"

PrinterSettings printer_settings;

namespace {

// The current printer's name in brackets at the right of the menu line.
void show_printer_label() {
    int line = printer_settings.printer_type == 2 ? ML_HP_LABEL : ML_EPSON_LABEL;
    if (menu_line_block[line]) put_screen_block(512, 0, menu_line_block[line]);
}

int printer_menu(int line) {
    clear_menu_line();
    show_menu_line(menu_line_block[line]);
    show_printer_label();
    return select_menu(menu_descriptor(line));
}

}  // namespace

void print_command() { printer_menu(ML_PRINT); }

void printer_type_command() { printer_menu(ML_PRINTER); }

void printer_res_command() {
    printer_menu(printer_settings.printer_type == 2 ? ML_HP_RES : ML_EPSON_RES);
}
