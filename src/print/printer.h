// The printer settings chosen in the Options menu.
#pragma once

#include <cstdint>

struct PrinterSettings {
    uint8_t printer_type = 1;  // a PrinterType
    uint16_t epson_dpi = 72;
    uint16_t epson_mode_index = 0;
    uint16_t hp_dpi = 75;
    uint16_t printer_dpi = 72;  // the current printer's resolution
    uint8_t print_threshold = 128;
    const char* printer_name = "Epson      ";
};
extern PrinterSettings printer_settings;

// The choices of the Printer menu (1 Epson, 2 HP LaserJet) and of the
// current printer's Printer_Res menu (items from 1); any other item changes
// nothing. Each printer keeps its own resolution while the other is chosen.
void choose_printer(int item);
void choose_resolution(int item);
