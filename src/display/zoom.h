// The Display menu: reduced, magnified and pixel-data views.
#pragma once

void display_menu();
