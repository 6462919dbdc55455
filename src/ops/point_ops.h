// Edit > Data: the point operations.
#pragma once

void data_menu();
