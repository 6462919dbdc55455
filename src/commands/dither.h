// Edit > Dither/Halftone.
#pragma once

void dither_command();
