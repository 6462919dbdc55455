// Histogram and equalization of an area.
#pragma once

void analyze_command();
