// Printer output and the printer settings.
#pragma once

#include <cstdint>

struct PrinterSettings {
    int printer_type = 1;  // 1 Epson, 2 HP LaserJet
    int epson_dpi = 72;
    int epson_mode_index = 0;
    int hp_dpi = 75;
    int printer_dpi = 72;
    int print_threshold = 128;
};
extern PrinterSettings printer_settings;

void print_command();
void printer_type_command();
void printer_res_command();
