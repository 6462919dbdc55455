// File > Load > Curve and User_Filter, File > Save > Curve: the curve menu,
// the file list or the name, then the curve file read or written.
#pragma once

void load_curve_command();
void load_user_filter_command();
void save_curve_command();
