// The printer settings: which printer, its resolution, and the label that
// names it on the menu line.
#include "print/printer.h"

#include "core/state.h"
#include "print/streams.h"
#include "ui/menus.h"
#include "ui/screen.h"

PrinterSettings printer_settings;

void show_printer_label() {
    int line = printer_settings.printer_type == PRINTER_HP ? ML_HP_LABEL : ML_EPSON_LABEL;
    if (menu_line_block[line]) put_screen_block(512, 0, menu_line_block[line]);
}

int printer_menu(int line) {
    clear_menu_line();
    show_menu_line(menu_line_block[line]);
    show_printer_label();
    return select_menu(menu_descriptor(line));
}

void choose_printer(int item) {
    PrinterSettings& p = printer_settings;
    if (item == 1) {
        p.printer_type = PRINTER_EPSON;
        p.printer_name = "Epson      ";
        p.printer_dpi = p.epson_dpi;
    } else if (item == 2) {
        p.printer_type = PRINTER_HP;
        p.printer_name = "HP_LaserJet";
        p.printer_dpi = p.hp_dpi;
    } else {
        return;
    }
    shell.printer_name = p.printer_name;
}

void choose_resolution(int item) {
    PrinterSettings& p = printer_settings;
    if (p.printer_type == PRINTER_HP) {
        if (item < 1 || item > HP_RESOLUTIONS) return;
        p.hp_dpi = HP_DENSITIES[item - 1];
        p.printer_dpi = p.hp_dpi;
    } else {
        if (item < 1 || item > EPSON_MODES) return;
        p.epson_dpi = EPSON_DENSITIES[item - 1];
        p.epson_mode_index = uint16_t(item - 1);
        p.printer_dpi = p.epson_dpi;
    }
}

void printer_type_command() { choose_printer(printer_menu(ML_PRINTER)); }

void printer_res_command() {
    choose_resolution(
        printer_menu(printer_settings.printer_type == PRINTER_HP ? ML_HP_RES : ML_EPSON_RES));
}
