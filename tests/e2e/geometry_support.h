// Shared by the Position and Size end-to-end tests: fixture pictures written
// as PCX files, the saved file read back, and the keyboard paths through the
// menus.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/menu_keys.h"
#include "support/gray_pcx.h"

namespace geometry_e2e {

using e2e::Picture;
using e2e::picture;
using e2e::read_pcx;

// Lines padded to an even length, as the format asks.
inline std::string pcx_file(const Picture& p) { return e2e::gray_pcx_file(p, true); }

// File > Load > Image > New and IN.PCX from the list, then a wait for the
// layout redraw.
inline const std::string LOAD = "menu File Load Image New\nchoose IN.PCX\nwait\n";
inline const std::string YES = "answer yes\n";
inline const std::string ENTIRE = "menu Entire_Image\n";
inline const std::string SELECT = "menu Select_Area\n";
// Edit > Position and Edit > Size.
inline const std::string POSITION = "menu Edit Position\n";
inline const std::string SIZE = "menu Edit Size\n";
// Options > Preview_Mode > On.
inline const std::string PREVIEW_ON = "menu Options Preview_Mode On\nwait\n";

// A long operation polls the keyboard between rows: the script waits until
// it is done, or its next line would reach the operation (a key as an Esc,
// a click lost) instead of the menu after it.
inline const std::string DONE = "wait\n";

// File > Save > Image > Entire_Image, Yes, the name.
inline std::string save_as(const std::string& name) {
    return "menu File Save Image\n" + ENTIRE + YES + "type " + name + "\nkey Enter\nwait\n";
}

// A window position over image pixel (x, y) with the view at the top left.
constexpr int WINDOW_X = 24, WINDOW_Y = 68;
inline std::string at(int x, int y) {
    return std::to_string(WINDOW_X + x) + " " + std::to_string(WINDOW_Y + y);
}
// Drags a rectangle over image pixels (x1, y1) .. (x2, y2) and accepts it.
inline std::string drag_area(int x1, int y1, int x2, int y2) {
    return "drag " + at(x1, y1) + " " + at(x2, y2) + "\nclick " + at(x2, y2) + " right\n";
}
// Moves the pointer (standing for a rectangle's bottom right corner, or
// the new size's corner) to image pixel (x, y) and accepts.
inline std::string corner_to(int x, int y) {
    return "idle 1\nmove " + at(x, y) + "\nidle 3\nclick " + at(x, y) + " right\n";
}

// Runs the script in a folder holding the picture as IN.PCX, then File >
// Exit, and keeps the pictures saved under the names given.
struct Session {
    e2e::Folder folder;
    e2e::Result result;
    Picture saved(const std::string& name) const {
        Picture p;
        EXPECT_TRUE(read_pcx(folder.read(name + ".PCX"), p)) << name;
        return p;
    }
    e2e::Shot shot(const std::string& name) const {
        e2e::Shot s;
        EXPECT_TRUE(e2e::read_shot(folder / name, s)) << name;
        return s;
    }
};

inline void run(Session& r, const Picture& in, const std::string& script) {
    r.folder.write("IN.PCX", pcx_file(in));
    r.result = e2e::run(r.folder, std::string(e2e::PAST_TITLE) + LOAD + script + "exit\n");
    EXPECT_EQ(r.result.exit_code, 0) << r.result.stderr_text;
}

}  // namespace geometry_e2e
