// Options > Preview_Mode.
#pragma once

// On: the result half is prepared and the window split in two panes; Off:
// the result half is cleared and the window is one pane again.
void preview_mode_command();
