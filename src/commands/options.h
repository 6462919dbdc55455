// The printer items of the Options menu, and the printer label shown beside
// the menu lines that print.
#pragma once

// Options > Printer and Options > Printer_Res.
void printer_type_command();
void printer_res_command();

// The current printer's label at (512, 0), right of the menu line.
void show_printer_label();
// Shows a menu line with the printer label and returns the item chosen.
int printer_menu(int line);
