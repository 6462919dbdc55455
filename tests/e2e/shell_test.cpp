// The program as a user meets it: start-up, the title screen, the main menu,
// the File and Options menus, missing default files and the exit codes.
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/e2e.h"

namespace {

using e2e::Folder;
using e2e::Shot;
using e2e::text_at;

// Screenshots of runs in scratch folders, checked against the program's own
// drawing primitives run in this process on a headless screen.
class ShellEndToEnd : public ::testing::Test {
protected:
    static bool area_is(const Shot& s, int x1, int y1, int x2, int y2, int index) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                if (s.at(x, y) != index) return false;
        return true;
    }

    static bool outline_is(const Shot& s, int x1, int y1, int x2, int y2, int index) {
        return area_is(s, x1, y1, x2, y1, index) && area_is(s, x1, y2, x2, y2, index) &&
               area_is(s, x1, y1, x1, y2, index) && area_is(s, x2, y1, x2, y2, index);
    }

    // Menu lines are drawn inverted (index 0 glyphs on 15): swap the two so
    // that they compare with plain text.
    static void invert(Shot& s) {
        for (auto& p : s.pixels) p = p == 15 ? 0 : p == 0 ? 15 : p;
    }

    static bool message_area_blank(const Shot& s) { return area_is(s, 0, 16, 639, 63, 0); }

    // The main menu as it first appears (read before the folder is reused:
    // every Folder of a test shares one path).
    Shot main_menu() {
        Folder f;
        e2e::run(f, "key Enter\nshot main.png\n");
        return shot(f, "main.png");
    }

    Shot shot(const Folder& f, const std::string& name) {
        Shot s;
        EXPECT_TRUE(e2e::read_shot(f / name, s)) << name;
        if (s.pixels.empty()) s.pixels.assign(640 * 480, 0xFF), s.width = 640, s.height = 480;
        return s;
    }
};

TEST_F(ShellEndToEnd, TitleScreenWaitsForAKey) {
    Folder f;
    e2e::Result r = e2e::run(f, "shot title.png\nkey Enter\nexpect File  Display\nexit\n");
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    Shot s = shot(f, "title.png");
    EXPECT_TRUE(text_at(s, 6, 19, "                 QUILLORA                  ", 7));
    EXPECT_TRUE(text_at(s, 7, 28, "V1.0", 7));
    EXPECT_TRUE(text_at(s, 8, 27, "For 8-Bit Gray PCX Images", 7));
    // "Loading..." is gone: the 19 blanks from column 31 cover it.
    EXPECT_TRUE(text_at(s, 24, 28, "Press any key to continue", 7));
    // Only the title colour is lit while the title shows; whatever else is
    // drawn meanwhile (the menu lines being rendered) stays invisible.
    ASSERT_EQ(s.palette.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        int level = i == 7 ? 243 : 0;
        EXPECT_EQ(s.palette[i].red, level) << i;
        EXPECT_EQ(s.palette[i].green, level) << i;
        EXPECT_EQ(s.palette[i].blue, level) << i;
    }
}

// After the title: the inverted main menu, the empty framed window, both
// scroll bars at their start and the palette strip.
TEST_F(ShellEndToEnd, StartUpReachesTheMainMenu) {
    Folder f;
    e2e::Result r = e2e::run(f, "key Enter\nshot main.png\nexit\n");
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    Shot s = shot(f, "main.png");

    int glyph_pixels = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 640; ++x) {
            int p = s.at(x, y);
            EXPECT_TRUE(p == 15 || (p == 0 && x >= 16 && x < 16 + 45 * 8))
                << "menu bar pixel " << x << "," << y << " = " << p;
            glyph_pixels += p == 0;
        }
    EXPECT_GT(glyph_pixels, 200);

    EXPECT_TRUE(message_area_blank(s));
    EXPECT_TRUE(outline_is(s, 22, 66, 617, 453, 15));
    EXPECT_TRUE(outline_is(s, 21, 65, 618, 454, 15));
    EXPECT_TRUE(area_is(s, 23, 67, 616, 452, 0));

    // Horizontal bar: thumb at the left end of the track, track beyond it.
    EXPECT_TRUE(area_is(s, 23, 456, 35, 468, 7));
    EXPECT_TRUE(area_is(s, 40, 456, 617, 468, 5));
    // Vertical bar: thumb at the top.
    EXPECT_TRUE(area_is(s, 620, 67, 632, 79, 7));
    EXPECT_TRUE(area_is(s, 620, 84, 633, 453, 5));

    for (int i = 0; i < 16; ++i) {
        int top = 66 + 24 * i;
        EXPECT_TRUE(area_is(s, 6, top, 20, top + 22, i)) << "palette box " << i;
    }
}

// The menu line's glyphs are the inverse of plain text: compare the inverted
// shot with the text drawn normally.
TEST_F(ShellEndToEnd, MainMenuLineReadsAsItsText) {
    Folder f;
    e2e::run(f, "key Enter\nshot main.png\n");
    Shot s = shot(f, "main.png");
    invert(s);
    EXPECT_TRUE(text_at(s, 1, 3, "File  Display  Edit  Analyze  Options  Status"));
}

// Every missing default file is named, in load order, with its padded name;
// then the run ends after a key with the failure code.
TEST_F(ShellEndToEnd, MissingDefaultFilesAreNamedThenTheRunEnds) {
    Folder f;
    std::filesystem::remove(f / "DEFAULT.THR");
    std::filesystem::remove(f / "DEFAULT.FIL");
    e2e::Result r = e2e::run(f, "key Enter\n");
    EXPECT_EQ(r.exit_code, 1);
    const char* lines[] = {"ERROR - File DEFAULT.THR  Not Found\n",
                           "ERROR - File DEFAULT.FIL  Not Found\n", "Press any key to continue\n"};
    size_t at = 0;
    for (const char* line : lines) {
        size_t found = r.stderr_text.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " in\n" << r.stderr_text;
        at = found + std::strlen(line);
    }
    EXPECT_EQ(r.stderr_text.find("DEFAULT.AVG"), std::string::npos);
    EXPECT_EQ(r.stderr_text.find("DEFAULT.MAP"), std::string::npos);
}

// A store that cannot be set up ends the run after a key with the failure
// code, before any default file is read. Without a driver, freeing the
// store fails too, and the user is told.
TEST_F(ShellEndToEnd, StoreFailuresEndTheRun) {
    struct Case {
        std::vector<std::string> options;
        const char* lines;
    } cases[] = {
        {{"--no-xms"},
         "ERROR - No Extended Memory or Extended Memory Driver Not Available\n"
         "ERROR - Deallocating Extended Memory\nPress any key to continue\n"},
        {{"--memory", "1"}, "ERROR - Insufficient Extended Memory\nPress any key to continue\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        Folder f;
        std::filesystem::remove(f / "DEFAULT.FIL");  // never reached
        e2e::Result r = e2e::run(f, "key Enter\n", c.options);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.stderr_text, c.lines);
    }
}

TEST_F(ShellEndToEnd, BadScriptLineIsAUsageError) {
    Folder f;
    EXPECT_EQ(e2e::run(f, "key Enter\nfrobnicate\n").exit_code, 2);
}

const std::string EXIT_BY_KEYS = "key Right\nkey Enter\nkey Left\nkey Enter\n";
const std::string EXIT_BY_MOUSE = "click 20 8\nclick 180 8\n";

struct ExitCase {
    const char* name;
    std::string to_exit;  // File > Exit from the main menu
    std::string answer;   // in the "Yes    No" menu
    int exit_code;        // 3: still running when the script ran out
};

const ExitCase EXIT_CASES[] = {
    {"keys_yes", EXIT_BY_KEYS, "key Right\nkey Enter\n", 0},
    {"mouse_yes", EXIT_BY_MOUSE, "click 20 8\n", 0},
    {"keys_no", EXIT_BY_KEYS, "key Left\nkey Enter\n", 3},
    {"mouse_no", EXIT_BY_MOUSE, "click 80 8\n", 3},
    {"esc", EXIT_BY_KEYS, "key Esc\n", 3},
    {"right_button", EXIT_BY_MOUSE, "click 300 300 right\n", 3},
};

// The question is the "Yes    No" menu. Yes ends the run at once with exit
// code 0; No, Esc and the right button go back to the main menu, which is
// then shown again with nothing changed.
TEST_F(ShellEndToEnd, FileExitAsksFirst) {
    Shot main = main_menu();
    for (const ExitCase& c : EXIT_CASES) {
        SCOPED_TRACE(c.name);
        Folder f;
        e2e::Result r = e2e::run(f, "key Enter\n" + c.to_exit + "shot question.png\n" + c.answer +
                                        "shot after.png\n");
        EXPECT_EQ(r.exit_code, c.exit_code) << r.stderr_text;
        Shot question = shot(f, "question.png");
        invert(question);
        EXPECT_TRUE(text_at(question, 1, 3, "Yes    No"));
        if (c.exit_code == 3) {
            EXPECT_EQ(shot(f, "after.png").pixels, main.pixels);
        } else {
            EXPECT_FALSE(f.exists("after.png"));
        }
    }
}

// Back on the main menu (Esc, Up or the right button) shows it again.
TEST_F(ShellEndToEnd, BackOnTheMainMenuShowsItAgain) {
    Shot main = main_menu();
    Folder f;
    e2e::Result r =
        e2e::run(f, "key Enter\nkey Esc\nkey Up\nclick 300 300 right\nshot after.png\nexit\n");
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_EQ(shot(f, "after.png").pixels, main.pixels);
}

// Options dispatches each item to its own command, which shows its own menu
// (Printer and Printer_Res with the printer's label at the right).
TEST_F(ShellEndToEnd, OptionsItemsOpenTheirMenus) {
    struct Item {
        const char* name;
        std::string path;  // after Options
        const char* line;
        const char* label;
    } items[] = {
        {"Preview_Mode", "Preview_Mode", "On    Off", nullptr},
        {"Printer", "Printer", "Epson  HP_LaserJet", "      [Epson]"},
        {"Printer_Res", "Printer_Res", "72  80  90  120  240  [Dots/Inch]", "      [Epson]"},
        {"Print_Curve", "Print_Curve", "Edit  Slope  Text", nullptr},
        {"Print_Curve_Text", "Print_Curve Text", "Decimal  Hex", nullptr},
    };
    for (const Item& item : items) {
        SCOPED_TRACE(item.name);
        Folder f;
        e2e::Result r = e2e::run(f, "menu Options " + item.path + "\nexpect " + item.line +
                                        "\nshot menu.png\nexit\n");
        EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
        Shot s = shot(f, "menu.png");
        invert(s);
        EXPECT_TRUE(text_at(s, 1, 3, item.line));
        if (item.label) {
            EXPECT_TRUE(text_at(s, 1, 67, item.label));
        }
    }
}

// Items that need an image refuse while none is loaded; the main menu comes
// back after the key.
TEST_F(ShellEndToEnd, ImageCommandsNeedAnImage) {
    struct Item {
        const char* name;
        std::string path;
    } items[] = {
        {"Display", "Display"},
        {"Edit", "Edit"},
        {"Analyze", "Analyze"},
        {"File_Print", "File Print"},
    };
    for (const Item& item : items) {
        SCOPED_TRACE(item.name);
        Folder f;
        e2e::Result r = e2e::run(f, "menu " + item.path +
                                        "\nexpect ERROR - No Image Present\nshot during.png\n"
                                        "key Esc\nexpect-not ERROR\nshot after.png\nexit\n");
        EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
        Shot during = shot(f, "during.png");
        EXPECT_TRUE(text_at(during, 3, 5, "ERROR - No Image Present"));
        EXPECT_TRUE(text_at(during, 4, 5, "Press any key to continue"));
        EXPECT_TRUE(message_area_blank(shot(f, "after.png")));
    }
}

// 300 KB hold 518 rows of 592 bytes; half of that is no more than the
// window's 384 rows, so preview mode is refused and stays off.
TEST_F(ShellEndToEnd, PreviewModeRefusedInASmallStore) {
    Folder f;
    e2e::Result r = e2e::run(f,
                             "menu Options Preview_Mode On\nexpect ERROR - Insufficient Memory "
                             "for Preview Mode\nshot during.png\nkey Esc\nshot after.png\nexit\n",
                             {"--memory", "300"});
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    Shot during = shot(f, "during.png");
    EXPECT_TRUE(text_at(during, 3, 5, "ERROR - Insufficient Memory for Preview Mode"));
    Shot after = shot(f, "after.png");
    EXPECT_TRUE(message_area_blank(after));
    // Still one pane: the single frame stands, no second pane's frame inside.
    EXPECT_TRUE(outline_is(after, 22, 66, 617, 453, 15));
    EXPECT_TRUE(area_is(after, 23, 67, 616, 452, 0));
}

TEST_F(ShellEndToEnd, StatusWorksWithoutAnImage) {
    Folder f;
    e2e::Result r = e2e::run(f, "menu Status\nshot status.png\nkey Esc\nexit\n");
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    Shot s = shot(f, "status.png");
    EXPECT_FALSE(area_is(s, 23, 67, 616, 452, 0));
}

}  // namespace
