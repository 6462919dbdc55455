// Random input: seeded scripts of keys, clicks and drags, part noise and
// part short walks through the menus (load, save, preview, colours, scroll,
// print), undo and redo among them, run in a folder holding the defaults and
// two small images, one of them named on the command line. Every run must
// end normally (File > Exit, or the check at its end) without an error on
// the text screen and without a sanitizer report; the print jobs it wrote
// are then read back by --print-preview, which must take them whole. A run
// that gets to its end undoes everything, which must give the image it
// started with, and redoes everything, which must give the image it had.
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/pcx_file.h"

namespace {

using e2e::Folder;

// A version 5, 8-bit PCX file with the gray-ramp palette.
std::string encode_pcx(int width, int depth) {
    return fixture::gray_file(width, depth, [](int x, int y) { return (x * 7 + y * 13) & 0xFF; });
}

// The script of one seed. Values come from rng() % n so that every standard
// library gives the same script.
class Monkey {
public:
    explicit Monkey(uint32_t seed)
        : rng_(seed), print_rng_(seed ^ 0x9E3779B9u), history_rng_(seed ^ 0x85EBCA6Bu) {}

    std::string script(int events) {
        add("key Enter");
        while (count_ < events) {
            // Prints, undo and redo come from generators of their own, so
            // that the rest of each seed's script is what it always was.
            if (print_rng_() % 100 < 4) print();
            if (history_rng_() % 100 < 8) add(history_rng_() % 3 ? "key CtrlZ" : "key CtrlY");
            if (pick(100) < 18)
                walk();
            else
                noise();
        }
        return text_;
    }

private:
    std::mt19937 rng_;
    std::mt19937 print_rng_;
    std::mt19937 history_rng_;
    std::string text_;
    int count_ = 0;

    int pick(int n) { return int(rng_() % uint32_t(n)); }
    int in(int lo, int hi) { return lo + pick(hi - lo + 1); }
    void add(const std::string& line) {
        text_ += line + "\n";
        ++count_;
    }
    void at(int x, int y, const char* button = "") {
        add("click " + std::to_string(x) + " " + std::to_string(y) + button);
    }
    // A click anywhere in a box. The draws are made one statement at a time:
    // the order in which arguments are evaluated is not fixed.
    void at_in(int x1, int y1, int x2, int y2, const char* button = "") {
        const int x = in(x1, x2);
        const int y = in(y1, y2);
        at(x, y, button);
    }
    // An item of the menu line, between two of its boundaries.
    void item(int left, int right) { at(in(left + 1, right - 1), 8); }
    void drag(int x1, int y1, int x2, int y2) {
        int v[4];
        for (int k = 0; k < 4; ++k) v[k] = k % 2 ? in(y1, y2) : in(x1, x2);
        add("drag " + std::to_string(v[0]) + " " + std::to_string(v[1]) + " " +
            std::to_string(v[2]) + " " + std::to_string(v[3]));
    }
    void move() {
        const int x = in(-50, 700);
        const int y = in(-50, 520);
        add("move " + std::to_string(x) + " " + std::to_string(y));
    }
    void name() {
        static const char LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcxyz0123456789_";
        std::string s;
        for (int n = in(1, 9); n > 0; --n) s += LETTERS[pick(sizeof LETTERS - 1)];
        add("type " + s);
    }

    void noise() {
        static const char* KEYS[] = {"Esc",   "Enter", "Up",   "Down", "Left",     "Right",
                                     "Home",  "End",   "PgUp", "PgDn", "Tab",      "ShiftTab",
                                     "Space", "Backspace", "Enter", "Esc", "Right", "a", "7"};
        static const char* BUTTONS[] = {"press left", "release left", "press right",
                                        "release right"};
        const int p = pick(100);
        if (p < 30) add(std::string("key ") + KEYS[pick(std::size(KEYS))]);
        else if (p < 52) at(in(0, 640), 8);
        else if (p < 58) at_in(0, 0, 639, 479);
        else if (p < 64) at_in(32, 80, 142, 446);  // the file list
        else if (p < 71) drag(24, 68, 615, 451);   // the image window
        else if (p < 74) drag(20, 455, 610, 469);  // the horizontal bar
        else if (p < 77) drag(619, 60, 633, 445);  // the vertical bar
        else if (p < 80) drag(192, 49, 447, 62);   // the value slider
        else if (p < 85) at_in(0, 0, 639, 479, " right");
        else if (p < 88) add("idle " + std::to_string(in(1, 80)));
        else if (p < 93) move();
        else if (p < 96) add(BUTTONS[pick(4)]);
        else name();
    }

    // Menu item n of the line shown, by keys; a print walk draws from its
    // own generator.
    int print_pick(int n) { return int(print_rng_() % uint32_t(n)); }
    void keys_to(int n) {
        for (int k = 0; k < n; ++k) add("key Right");
        add("key Enter");
    }
    // Options > Printer or Printer_Res now and then, then File > Print with
    // one of the methods, Yes (or No), and sometimes Esc part-way.
    void print() {
        if (print_pick(3) == 0) {
            keys_to(5);
            keys_to(3);
            keys_to(1 + print_pick(2));
        }
        if (print_pick(3) == 0) {
            keys_to(5);
            keys_to(4);
            keys_to(1 + print_pick(4));
        }
        keys_to(1);
        keys_to(3);
        const int method = 1 + print_pick(5);
        keys_to(method);
        if (method == 1) {
            for (int n = print_pick(40); n > 0; --n) add(print_pick(2) ? "key Right" : "key Left");
            add("key Enter");
        }
        keys_to(print_pick(5) == 0 ? 2 : 1);  // No or Yes
        if (print_pick(4) == 0) add("idle " + std::to_string(print_pick(20)) + "\nkey Esc");
        add("idle 20");
    }

    // A short purposeful walk, so that the runs get past the menus.
    void walk() {
        switch (pick(10)) {
        case 0: case 1: case 2:  // File > Load > Image > New or Append, pick a file
            item(0, 56);
            item(0, 56);
            item(0, 64);
            if (pick(10) < 6) item(0, 48);
            else item(48, 112);
            at_in(33, 80, 141, 127);  // one of the first three names
            add(pick(2) ? "key Enter" : "click 300 300 right");
            item(0, 56);  // Yes, if asked to overwrite
            add("idle 20");
            break;
        case 3:  // Options > Preview_Mode > On or Off
            item(248, 320);
            item(64, 176);
            if (pick(10) < 6) item(0, 48);
            else item(48, 104);
            add("idle 20");
            break;
        case 4:  // File > Save > Image, the entire image or a dragged area
            item(0, 56);
            item(56, 104);
            item(0, 64);
            if (pick(2)) {
                item(0, 120);
                item(0, 56);
            } else {
                item(120, 224);
                if (pick(4) == 0) {  // pressed where the menu was picked
                    add("press left");
                    move();
                    add("release left");
                } else {
                    drag(24, 68, 615, 451);
                }
                at_in(24, 68, 615, 451, " right");
                item(0, 56);
            }
            name();
            add("key Enter");
            break;
        case 5:  // Options > Color, one entry, the slider
            item(248, 320);
            item(0, 64);
            item(0, 576);
            item(0, 272);
            for (int n = pick(4); n > 0; --n) add(pick(2) ? "key Right" : "key Tab");
            add(pick(2) ? "key Enter" : "key Esc");
            break;
        case 6:  // Status
            item(320, 384);
            add("key Space");
            break;
        case 7:  // File > Save > Curve
            item(0, 56);
            item(56, 104);
            item(64, 120);
            item(0, 480);
            name();
            add("key Enter");
            break;
        case 8:  // a button pressed and moved without a click
            item(0, 640);
            add(pick(2) ? "press left" : "press right");
            move();
            add(pick(2) ? "release left" : "release right");
            break;
        default:  // the scroll keys
            for (int n = in(1, 5); n > 0; --n) {
                static const char* SCROLL[] = {"Home", "End", "PgUp", "PgDn", "Tab", "ShiftTab"};
                add(std::string("key ") + SCROLL[pick(6)]);
            }
            break;
        }
    }
};

// The seed also chooses the store size and whether there is a mouse.
std::vector<std::string> options_for(uint32_t seed) {
    switch (seed % 4) {
    case 0: return {"--memory", "300"};
    case 1: return {"--memory", "1024"};
    case 2: return {"--memory", "32767"};
    default: return {"--memory", "300", "--no-mouse"};
    }
}

// The entire image saved as NAME, from wherever the menus stand.
std::string save_as(const std::string& name) {
    return "menu File Save Image Entire_Image\nanswer yes\ntype " + name + "\nkey Enter\nwait\n";
}

// The end of every run: the buttons up, preview mode off, everything redone
// and the image saved, everything undone (far more keys than the run made
// changes) and saved, everything redone and saved.
std::string undo_check() {
    // A button the run left held would keep the menus from backing out.
    std::string s = "release left\nrelease right\nmenu Options Preview_Mode Off\nwait\n";
    // What the run undid last is redone first: the last image is the one at
    // the end of the redo list.
    for (int k = 0; k < 300; ++k) s += "key CtrlY\n";
    s += "wait\n" + save_as("ZLAST");
    for (int k = 0; k < 300; ++k) s += "key CtrlZ\n";
    s += "wait\n" + save_as("ZFIRST");
    for (int k = 0; k < 300; ++k) s += "key CtrlY\n";
    return s + "wait\n" + save_as("ZREDONE") + "exit\n";
}

class MonkeyE2E : public ::testing::TestWithParam<uint32_t> {};

TEST_P(MonkeyE2E, RandomInputEndsCleanly) {
    const uint32_t seed = GetParam();
    Folder f;
    f.write("A.PCX", encode_pcx(3, 200));
    f.write("B.PCX", encode_pcx(650, 2));
    std::vector<std::string> options = options_for(seed);
    // The start image as the program holds it, for the undo check.
    options.push_back("A.PCX");
    ASSERT_EQ(e2e::run(f, std::string(e2e::PAST_TITLE) + save_as("ZSTART") + "exit\n", options).exit_code, 0);
    const std::string script = Monkey(seed).script(250) + undo_check();
    options.insert(options.end() - 1, {"--printer", "JOB.PRN"});
    e2e::Result r = e2e::run(f, script, options);
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    if (f.exists("ZREDONE.PCX")) {
        EXPECT_TRUE(f.read("ZFIRST.PCX") == f.read("ZSTART.PCX")) << "undo everything";
        EXPECT_TRUE(f.read("ZREDONE.PCX") == f.read("ZLAST.PCX")) << "redo everything";
    }
    EXPECT_EQ(r.stderr_text.find("ERROR"), std::string::npos) << r.stderr_text;
    EXPECT_EQ(r.stderr_text.find("Sanitizer"), std::string::npos) << r.stderr_text;
    EXPECT_EQ(r.stderr_text.find("runtime error"), std::string::npos) << r.stderr_text;
    if (!f.exists("JOB.PRN")) return;
    // Every job this program wrote reads back whole.
    const std::string command = "cd '" + f.path.string() + "' && '" QUILLORA_BINARY
                                "' --print-preview JOB.PRN PAGE.png >preview.txt 2>preview_err.txt";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << f.read("preview_err.txt");
    EXPECT_EQ(f.read("preview_err.txt"), "");
}

// Seeds 82 and up press the button at the very first poll after
// Select_Area, which once anchored the rectangle on the menu line.
INSTANTIATE_TEST_SUITE_P(Seeds, MonkeyE2E,
                         ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 82u,
                                           92u, 110u, 145u, 154u, 160u, 162u, 185u));

}  // namespace
