// Edit > Size: resize an area, reduce the whole image.
#pragma once

void size_menu();
// Chooses the Reduce pattern for a factor of 6..16 sixteenths.
void select_reduce_pattern(int factor);
