// Curve and filter files through the menus: save, load back through the
// file chooser (also a list longer than the window), and the filter panel.
#include <string>

#include "support/e2e.h"

namespace {

// Menu paths from the main menu, by keys: Right moves to the next item.
// File > Load > Curve > Remap_Gray, by the keys.
const std::string TO_LOAD_CURVE =
    "key Right\nkey Enter\n"               // File
    "key Right\nkey Enter\n"               // Load
    "key Right\nkey Right\nkey Enter\n"    // Curve
    "key Right\nkey Enter\n";              // Remap_Gray
const std::string TO_SAVE_CURVE = "menu File Save Curve Remap_Gray\n";
const std::string TO_LOAD_FILTER = "menu File Load User_Filter\n";

std::string save_as(const std::string& base) {
    return TO_SAVE_CURVE + "type " + base + "\nkey Enter\nwait\n";
}

// A curve as the program writes it: 16 lines of 16 "%02X " and CR LF.
std::string curve_file(int (*entry)(int)) {
    std::string s;
    char cell[4];
    for (int i = 0; i < 256; ++i) {
        std::snprintf(cell, sizeof cell, "%02X ", entry(i) & 0xFF);
        s += cell;
        if (i % 16 == 15) s += "\r\n";
    }
    return s;
}

// The same curve in lower case, all on one line, without leading zeros.
std::string loose_curve_file(int (*entry)(int)) {
    std::string s;
    char cell[8];
    for (int i = 0; i < 256; ++i) {
        std::snprintf(cell, sizeof cell, "%x\t", entry(i) & 0xFF);
        s += cell;
    }
    return s;
}

int zigzag(int i) { return i * 5 + 3; }

TEST(CurveFilesE2E, LoadSaveAndLoadBackGiveTheSameBytes) {
    e2e::Folder folder;
    folder.write("ZCURVE.MAP", loose_curve_file(zigzag));
    std::string script = std::string(e2e::PAST_TITLE) +
                         // The list is ABC.MAP (later), DEFAULT.MAP, ZCURVE.MAP.
                         TO_LOAD_CURVE + "key Down\nkey Down\nkey Enter\n" + save_as("ABC") +
                         "menu File Load Curve Remap_Gray\nchoose ABC.MAP\n" + save_as("ABD") +
                         "exit\n";
    e2e::Result r = e2e::run(folder, script);
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_EQ(folder.read("ABC.MAP"), curve_file(zigzag));
    EXPECT_EQ(folder.read("ABD.MAP"), folder.read("ABC.MAP"));
}

int file_entry_k;
int shifted(int i) { return i + 10 * file_entry_k; }

TEST(CurveFilesE2E, ChooserPastTheFirstPagePicksTheClickedFile) {
    e2e::Folder folder;
    // DEFAULT.MAP and F00 .. F22: 24 names, one more than the list shows.
    for (int k = 0; k < 23; ++k) {
        file_entry_k = k;
        char name[16];
        std::snprintf(name, sizeof name, "F%02d.MAP", k);
        folder.write(name, loose_curve_file(shifted));
    }
    // After PgDn the list starts at F00: line 5 is F05.
    std::string script = std::string(e2e::PAST_TITLE) + TO_LOAD_CURVE +
                         "key PgDn\nclick 60 168\nkey Enter\n" + save_as("OUT") + "exit\n";
    e2e::Result r = e2e::run(folder, script);
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    file_entry_k = 5;
    EXPECT_EQ(folder.read("OUT.MAP"), curve_file(shifted));
}

TEST(CurveFilesE2E, EscapeAnywhereInTheSaveWritesNothing) {
    e2e::Folder folder;
    std::string script = std::string(e2e::PAST_TITLE) +
                         // Esc in the curve menu, then in the name prompt.
                         "menu File Save Curve\nkey Esc\n" + TO_SAVE_CURVE +
                         "type NEVER\nkey Esc\nexpect File  Display\nexit\n";
    e2e::Result r = e2e::run(folder, script);
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_FALSE(folder.exists("NEVER.MAP"));
    EXPECT_FALSE(folder.exists(".MAP"));
}

TEST(CurveFilesE2E, LoadedFilterIsShownUntilAKey) {
    e2e::Folder folder;
    folder.write("MY.FIL", "-120 0 0\n0 100 0\n0 0 5\n");
    std::string script = std::string(e2e::PAST_TITLE) + TO_LOAD_FILTER +
                         "key Down\nkey Down\nkey Enter\n"  // DEFAULT.FIL, MY.FIL
                         "shot panel.png\nkey Enter\nshot after.png\nexit\n";
    e2e::Result r = e2e::run(folder, script);
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    e2e::Shot panel, after;
    ASSERT_TRUE(e2e::read_shot(folder / "panel.png", panel));
    ASSERT_TRUE(e2e::read_shot(folder / "after.png", after));
    auto inked = [](const e2e::Shot& s, int row, int column) {
        for (int y = (row - 1) * 16; y < row * 16; ++y)
            for (int x = (column - 1) * 8; x < column * 8; ++x)
                if (s.at(x, y) == 15) return true;
        return false;
    };
    // -99 in columns 6..8 of row 6, 99 in 11..12 of row 7, 5 in 16 of row 8.
    for (int c : {6, 7, 8}) EXPECT_TRUE(inked(panel, 6, c)) << c;
    for (int c : {11, 12}) EXPECT_TRUE(inked(panel, 7, c)) << c;
    EXPECT_FALSE(inked(panel, 7, 10));
    EXPECT_TRUE(inked(panel, 8, 16));
    EXPECT_FALSE(inked(panel, 8, 15));
    // The panel is gone after the key.
    for (int c : {6, 7, 8}) EXPECT_FALSE(inked(after, 6, c)) << c;
}

}  // namespace
