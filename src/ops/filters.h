// Edit > Filter: the neighbourhood filters.
#pragma once

void filter_menu();
