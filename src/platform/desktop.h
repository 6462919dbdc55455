// What the program needs to fit a desktop: how the 640 x 480 screen sits in
// a window of any size, the mouse wheel as scroll keys, finding a named file
// of the working folder whatever the case of its name, and preparing a
// working folder with the default files and the sample images.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// ---- the screen in a window of any size -----------------------------------

// Where the screen is drawn inside the window: its top left corner and its
// size, in window pixels.
struct Viewport {
    int x = 0, y = 0, width = 640, height = 480;
};

// The largest whole scale of the screen that fits width x height, centred
// (the rest is black). A window smaller than the screen gets the screen
// shrunk to fit, keeping its shape, so that nothing is cut off.
Viewport fit_screen(int width, int height);

// A window pixel to a screen pixel; a point beyond the drawn screen (on the
// black border) maps to the nearest screen edge.
void window_to_screen(const Viewport& viewport, int wx, int wy, int& x, int& y);
// The window pixel at the centre of screen pixel (x, y).
void screen_to_window(const Viewport& viewport, int x, int y, int& wx, int& wy);

// The key that one notch of the mouse wheel gives: up PgUp, down PgDn; with
// Shift (or a sideways wheel) up/left Shift-Tab, down/right Tab. 0 for none.
// vertical > 0 is up, horizontal > 0 is right.
uint16_t wheel_key(int vertical, int horizontal, bool shift);

// ---- files of the working folder -------------------------------------------

enum class NamedFile {
    ORDINARY,      // found; a plain file
    MISSING,       // no entry of that name, in any case
    NOT_ORDINARY,  // found, but a folder, a pipe or a device
};

// Looks name up in the current folder: the exact name first, then any entry
// that differs from it in case only. actual receives the name as it stands
// in the folder (name itself when missing). Never opens the entry, so a pipe
// or a device cannot make it wait.
NamedFile find_named_file(const std::string& name, std::string& actual);

// The current folder as an absolute path (for messages).
std::string current_folder();

// ---- the working folder ----------------------------------------------------

// The five default files and the sample images a working folder needs.
extern const char* const DEFAULT_FILE_NAMES[5];
extern const char* const SAMPLE_FILE_NAMES[4];

// The folders the default files and samples are taken from, best first: the
// installed data folder beside the program (PREFIX/share/quillora for
// PREFIX/bin/quillora), then, for a program run from its build folder, the
// samples the build made and the source folder's data/.
std::vector<std::string> data_folders(const std::string& program_path);

// Copies every default file and sample into folder (made when missing),
// never replacing a file that is there. Says on out what it copied and what
// it left, on err what failed. Returns the exit code: 0 when every file is
// now in folder, 1 otherwise.
int init_folder(const std::string& folder, const std::vector<std::string>& sources, std::FILE* out,
                std::FILE* err);

}  // namespace platform
