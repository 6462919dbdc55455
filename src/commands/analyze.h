// The Analyze menu: the histogram of the image or an area, and its
// equalization curve, as plots.
#pragma once

void analyze_command();
