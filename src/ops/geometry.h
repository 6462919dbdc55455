// Edit > Position: rotate, mirror and the copies.
#pragma once

void position_menu();
