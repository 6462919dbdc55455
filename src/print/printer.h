// The printer settings chosen in the Options menu, the Print command, and
// the printer label on the menu line.
#pragma once

#include <cstdint>

struct PrinterSettings {
    uint8_t printer_type = 1;  // 1 Epson, 2 HP LaserJet
    uint16_t epson_dpi = 72;
    uint16_t epson_mode_index = 0;
    uint16_t hp_dpi = 75;
    uint16_t printer_dpi = 72;  // the current printer's resolution
    uint8_t print_threshold = 128;
    const char* printer_name = "Epson      ";
};
extern PrinterSettings printer_settings;

// File > Print.
void print_command();
// Options > Printer and Options > Printer_Res.
void printer_type_command();
void printer_res_command();

// The current printer's label at (512, 0), right of the menu line.
void show_printer_label();
// Shows a menu line with the printer label and returns the item chosen.
int printer_menu(int line);

// The choices of the Printer menu (1 Epson, 2 HP LaserJet) and of the
// current printer's Printer_Res menu (items from 1); any other item changes
// nothing. Each printer keeps its own resolution while the other is chosen.
void choose_printer(int item);
void choose_resolution(int item);
