// Edit > Position: Rotate, Mirror and the four copies.
#pragma once

void position_menu();
// The whole copy command for a CombineMode: select, move, confirm, copy,
// redraw.
void copy_command(int mode);
