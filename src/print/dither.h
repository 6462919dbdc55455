// Edit > Dither/Halftone: the whole image to black and white.
#pragma once

void dither_command();
