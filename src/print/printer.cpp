// The printer settings: which printer and its resolution.
#include "print/printer.h"

#include "core/state.h"
#include "print/streams.h"

// Holds the shared printer settings and applies menu choices to them. A resolution is stored for
// the current printer and copied to printer_dpi; choosing a printer reloads printer_dpi from that
// printer's stored value.
PrinterSettings printer_settings;

namespace {

// The items of "Epson  HP_LaserJet".
enum PrinterItem : int { PRINTER_ITEM_EPSON = 1, PRINTER_ITEM_HP = 2 };

}  // namespace

void choose_printer(int item) {
    PrinterSettings& p = printer_settings;
    if (item == PRINTER_ITEM_EPSON) {
        p.printer_type = PRINTER_EPSON;
        p.printer_name = "Epson      ";
        p.printer_dpi = p.epson_dpi;
    } else if (item == PRINTER_ITEM_HP) {
        p.printer_type = PRINTER_HP;
        p.printer_name = "HP_LaserJet";
        p.printer_dpi = p.hp_dpi;
    } else {
        return;
    }
}

void choose_resolution(int item) {
    PrinterSettings& p = printer_settings;
    if (p.printer_type == PRINTER_HP) {
        if (item < 1 || item > HP_RESOLUTIONS) return;
        p.hp_dpi = HP_DENSITIES[item - 1];
        p.printer_dpi = p.hp_dpi;
    } else {
        if (item < 1 || item > EPSON_MODES) return;
        // Menu items count from 1 and the tables from 0, so item 1 takes entry 0. The mode index
        // must change together with the density.
        p.epson_dpi = EPSON_DENSITIES[item - 1];
        p.epson_mode_index = uint16_t(item - 1);
        p.printer_dpi = p.epson_dpi;
    }
}
