// Undo and redo as a user meets them: each kind of change is made, saved,
// undone and saved, redone and saved; the file after the undo is the file
// before the change byte for byte, and after the redo the file after it.
// Also the status line, the help screen and several levels in a row.
#include <string>
#include <vector>

#include "e2e/geometry_support.h"
#include "e2e/gray_fixture.h"

namespace {

using e2e::Folder;
using e2e::Shot;
using e2e::text_at;
using fixture::menu_path;
using grayfix::save_image;

const std::string UNDO = "key 0x2C1A\nidle 5\n";
const std::string REDO = "key 0x1519\nidle 5\n";
const std::string EXIT = "key Right\nkey Enter\nkey Left\nkey Enter\nkey Right\nkey Enter\n";

int gray_of(int x, int y) { return (x * 5 + y * 23) & 0xFF; }

void write_image(const Folder& f, const std::string& name, int width, int depth, int seed = 0) {
    f.write(name, grayfix::pcx_file(e2e::picture(width, depth, [&](int x, int y) {
                return (gray_of(x, y) + seed) & 0xFF;
            })));
}

Shot shot(const Folder& f, const std::string& name) {
    Shot s;
    EXPECT_TRUE(e2e::read_shot(f / name, s)) << name;
    if (s.pixels.size() != 640u * 480u) s.pixels.assign(640u * 480u, 0xFF), s.width = 640;
    return s;
}

// Display > Zoom_In > Image > 16X, edit mode, from the main menu.
const std::string ZOOM_16X_EDIT = menu_path({2, 1, 1, 4}) + "idle 5\nkey Space\n";
// Closes the zoom view and its three menus, back to the main menu.
const std::string ZOOM_CLOSE = "key Esc\nkey Esc\nkey Esc\nkey Esc\nidle 5\n";
// A stroke over cells (4, 5) and (5, 5) of the block from image (0, 0).
const std::string STROKE = "move 441 163\npress left\nidle 2\nmove 457 163\nidle 2\nrelease left\nidle 2\n";
// A click on cell (10, 2).
const std::string CLICK = "move 537 115\npress left\nidle 2\nrelease left\nidle 2\n";

// The sample image from the command line (in a folder of its own, so that
// the file list holds only what the test puts in the working folder).
struct Session {
    Folder f;
    e2e::Result r;
    Session(int width, int depth, const std::string& script, const std::string& extra = "") {
        std::filesystem::create_directories(f / "sub");
        write_image(f, "sub/FIRST.PCX", width, depth);
        if (!extra.empty()) write_image(f, extra, 24, 10, 77);
        r = e2e::run(f, std::string(e2e::PAST_TITLE) + "idle 10\n" + script + EXIT, {"sub/FIRST.PCX"});
    }
};

TEST(UndoEndToEnd, StatusLineSaysWhatWasUndoneUntilTheNextKey) {
    Session run(40, 30, UNDO + "shot nothing.png\n" + REDO + "shot no_redo.png\n" + ZOOM_16X_EDIT +
                        CLICK + ZOOM_CLOSE + UNDO + "shot undone.png\n" + REDO +
                        "shot redone.png\nkey Right\nidle 2\nshot cleared.png\nkey Left\n");
    ASSERT_EQ(run.r.exit_code, 0) << run.r.stderr_text;
    const struct {
        const char* file;
        const char* text;
    } lines[] = {{"nothing.png", "Nothing to undo"},
                 {"no_redo.png", "Nothing to redo"},
                 {"undone.png", "Undone: Zoom_In"},
                 {"redone.png", "Redone: Zoom_In"},
                 {"cleared.png", "               "}};
    for (const auto& l : lines) EXPECT_TRUE(text_at(shot(run.f, l.file), 4, 5, l.text)) << l.file;
}

// With no memory for undo, Ctrl+Z says so rather than that there is nothing,
// after a change too.
TEST(UndoEndToEnd, UndoSwitchedOffSaysSo) {
    Folder f;
    std::filesystem::create_directories(f / "sub");
    write_image(f, "sub/FIRST.PCX", 40, 30);
    const e2e::Result r = e2e::run(f, std::string(e2e::PAST_TITLE) + "idle 10\n" + UNDO + "shot first.png\n" +
                                          grayfix::DATA + "menu Negative\n" + grayfix::ENTIRE + "wait\n" +
                                          UNDO + "shot changed.png\nexit\n",
                                   {"--undo-memory", "0", "sub/FIRST.PCX"});
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    for (const char* name : {"first.png", "changed.png"})
        EXPECT_TRUE(text_at(shot(f, name), 4, 5, "Undo is off (--undo-memory 0)")) << name;
}

// Two strokes in one visit of the view are two changes; each undo takes one
// back, and the window shows it.
TEST(UndoEndToEnd, ZoomStrokeIsOneChange) {
    Session run(40, 30,
            save_image("A") + ZOOM_16X_EDIT + STROKE + ZOOM_CLOSE + save_image("B") +
                ZOOM_16X_EDIT + CLICK + ZOOM_CLOSE + save_image("C") + UNDO + "shot one.png\n" +
                save_image("D") + UNDO + save_image("E") + REDO + REDO + save_image("F"));
    ASSERT_EQ(run.r.exit_code, 0) << run.r.stderr_text;
    const Folder& f = run.f;
    ASSERT_TRUE(f.exists("F.PCX"));
    EXPECT_TRUE(f.read("A.PCX") != f.read("B.PCX"));
    EXPECT_TRUE(f.read("D.PCX") == f.read("B.PCX")) << "the click undone, the stroke kept";
    EXPECT_TRUE(f.read("E.PCX") == f.read("A.PCX")) << "the whole stroke undone at once";
    EXPECT_TRUE(f.read("F.PCX") == f.read("C.PCX"));
    // The window after the first undo: the stroke's cells painted (gray
    // 128, index 8), the clicked one back as loaded.
    const Shot one = shot(f, "one.png");
    EXPECT_EQ(one.at(24 + 4, 68 + 5), 8);
    EXPECT_EQ(one.at(24 + 10, 68 + 2), (255 - gray_of(10, 2)) >> 4);
}

// A load over an image: undo brings the image before it back with its size
// and name; the first image loaded is no change to undo.
TEST(UndoEndToEnd, LoadNewAndAppendAreUndoneWithTheirSize) {
    Folder plain;
    std::filesystem::create_directories(plain / "sub");
    write_image(plain, "sub/FIRST.PCX", 40, 30);
    ASSERT_EQ(e2e::run(plain, std::string(e2e::PAST_TITLE) + "idle 10\n" + UNDO + save_image("A") + EXIT,
                       {"sub/FIRST.PCX"}).exit_code, 0);
    const std::string first = plain.read("A.PCX");
    ASSERT_FALSE(first.empty());

    const struct {
        const char* name;
        int load_item;  // New 1, Append 2
        const char* message;
    } loads[] = {{"new", 1, "Undone: New"}, {"append", 2, "Undone: Append"}};
    for (const auto& l : loads) {
        SCOPED_TRACE(l.name);
        // File > Load > Image > New or Append, the one file, Yes to overwrite.
        const std::string load = menu_path({1, 1, 1, l.load_item}) + "click 60 86\nkey Enter\nidle 5\n" +
                                 (l.load_item == 1 ? "key Right\nkey Enter\n" : "") + "idle 10\n";
        Session run(40, 30, load + save_image("B") + UNDO + "shot undone.png\n" + save_image("C") + REDO +
                            save_image("D"), "SECOND.PCX");
        ASSERT_EQ(run.r.exit_code, 0) << run.r.stderr_text;
        e2e::Picture b, c;
        ASSERT_TRUE(e2e::read_pcx(run.f.read("B.PCX"), b));
        EXPECT_EQ(b.depth, l.load_item == 1 ? 10 : 40);
        EXPECT_TRUE(run.f.read("C.PCX") == first);
        EXPECT_TRUE(run.f.read("D.PCX") == run.f.read("B.PCX"));
        EXPECT_TRUE(text_at(shot(run.f, "undone.png"), 4, 5, l.message));
    }
}

// A load that fails part-way leaves no image, with the history still there:
// Ctrl+Z brings the image before it back; a New, an Append or a dropped file
// over that empty store is a change like any other, and undo goes back
// through it and the failed load to the image before them.
TEST(UndoEndToEnd, ALoadAfterAFailedLoadKeepsTheHistory) {
    const std::string cut = grayfix::pcx_file(e2e::picture(300, 200, gray_of));
    const struct {
        const char* name;
        std::string load;  // over the empty store the failed load left
        const char* undone;
    } loads[] = {
        {"new", "menu File Load Image New\nchoose WEDGE.PCX\nwait\n", "Undone: New"},
        {"append", "menu File Load Image Append\nchoose WEDGE.PCX\nwait\n", "Undone: Append"},
        {"drop", "drop WEDGE.PCX\nwait\n", "Undone: New"},
        {"no load after it", "", nullptr},
    };
    for (const auto& l : loads) {
        SCOPED_TRACE(l.name);
        Folder f;
        std::filesystem::create_directories(f / "sub");
        write_image(f, "sub/FIRST.PCX", 40, 30);
        write_image(f, "WEDGE.PCX", 24, 10, 77);
        // Rows that end half-way through the image, the palette after them.
        f.write("CUT.PCX", cut.substr(0, 128 + (cut.size() - 128 - 769) / 2) + cut.substr(cut.size() - 769));
        const std::string script =
            std::string(e2e::PAST_TITLE) + "idle 10\n" + grayfix::DATA + "menu Negative\n" +
            grayfix::ENTIRE + "wait\n" + save_image("BEFORE") +
            "menu File Load Image New\nchoose CUT.PCX\nanswer yes\nwait\nexpect ERROR - Reading File\n"
            "key Enter\nwait\n" + l.load + (l.undone ? UNDO + "shot load.png\n" : "") + UNDO +
            "shot failed.png\n" + save_image("AFTER") + EXIT;
        const e2e::Result r = e2e::run(f, script, {"sub/FIRST.PCX"});
        ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
        if (l.undone) {
            EXPECT_TRUE(text_at(shot(f, "load.png"), 4, 5, l.undone));
        }
        EXPECT_TRUE(text_at(shot(f, "failed.png"), 4, 5, "Undone: New"));
        ASSERT_TRUE(f.exists("AFTER.PCX"));
        EXPECT_TRUE(f.read("AFTER.PCX") == f.read("BEFORE.PCX")) << "the image before the failed load";
    }
}

// F1 covers the message lines and the window with the keys; any key puts
// the screen back exactly, in the main menu and in a menu below it.
TEST(UndoEndToEnd, HelpScreenComesAndGoesWithoutATrace) {
    const std::string F1 = "key 0x3B00\nidle 5\n";
    Session run(40, 30, "shot before.png\n" + F1 + "shot help.png\nkey x\nidle 5\nshot after.png\n" +
                        menu_path({3}) + "shot edit.png\n" + F1 + "click 300 300\nidle 5\nshot edit_after.png\n" +
                        "key Esc\n");
    ASSERT_EQ(run.r.exit_code, 0) << run.r.stderr_text;
    const Shot help = shot(run.f, "help.png");
    EXPECT_TRUE(text_at(help, 2, 1, " KEYS"));
    EXPECT_TRUE(text_at(help, 6, 1, "           Ctrl+Z: undo the last change   Ctrl+Y: redo it   F1: this screen"));
    EXPECT_EQ(shot(run.f, "before.png").pixels.size(), 640u * 480u);
    EXPECT_EQ(shot(run.f, "after.png").pixels, shot(run.f, "before.png").pixels);
    EXPECT_EQ(shot(run.f, "edit_after.png").pixels, shot(run.f, "edit.png").pixels);
}

// Menu paths from the main menu back to it, for each kind of change.
using fixture::item;
using geometry_e2e::corner_to;
using geometry_e2e::drag_area;
const std::string YES = item(1);
const std::string WHOLE = item(1) + YES;  // Entire_Image, Yes
const std::string WAIT = "idle 300\n";
const std::string BACK2 = "key Esc\nkey Esc\n";
const std::string DATA = item(3) + item(1);
const std::string FILTER = item(3) + item(2);
const std::string POSITION = item(3) + item(4);
const std::string SIZE = item(3) + item(3);

std::string slider_steps(int from, int to) {
    std::string s;
    for (int v = from; v < to; ++v) s += "key Right\n";
    for (int v = from; v > to; --v) s += "key Left\n";
    return s + "key Enter\n";
}

struct ChangeCase {
    const char* name;     // the menu item the status line names
    std::string command;  // from the main menu back to it
    bool resizes = false;
};

const std::vector<ChangeCase> CHANGES = {
    {"Negative", DATA + item(1) + WHOLE + WAIT + BACK2},
    {"Equalize", DATA + item(6) + WHOLE + WAIT + BACK2},
    {"Insert", DATA + item(3) + "key Right\nkey Right\nkey Enter\n" + item(2) +
                   geometry_e2e::drag_area(2, 3, 12, 9) + YES + WAIT + BACK2},
    {"Sharpen", FILTER + item(1) + slider_steps(8, 10) + WHOLE + WAIT + BACK2},
    {"Blur", FILTER + item(2) + "key Left\nkey Left\nkey Enter\n" + item(2) + drag_area(5, 4, 20, 16) +
                 YES + WAIT + BACK2},
    {"Black_White", FILTER + item(3) + item(1) + WHOLE + WAIT + BACK2},
    {"Edge", FILTER + item(7) + item(2) + WHOLE + WAIT + BACK2},
    {"Rotate", POSITION + item(1) + WHOLE + WAIT + BACK2},
    {"Mirror", POSITION + item(2) + item(2) + drag_area(3, 2, 13, 20) + YES + WAIT + BACK2},
    {"XORCopy", POSITION + item(4) + drag_area(0, 0, 9, 9) + corner_to(14, 14) + YES + WAIT + BACK2},
    {"Copy", POSITION + item(3) + drag_area(0, 0, 9, 9) + corner_to(35, 25) + YES + WAIT + BACK2},
    {"Resize_Area", SIZE + item(1) + drag_area(4, 3, 8, 6) + corner_to(13, 10) + YES + WAIT + BACK2},
    {"Reduce_All", SIZE + item(2) + slider_steps(8, 6) + slider_steps(8, 13) + YES + WAIT + BACK2, true},
    {"Dither/Halftone", item(3) + item(5) + item(1) + YES + WAIT + "key Esc\n"},
    // Stopped with Esc after a few rows: the rows done are the change.
    {"Negative", DATA + item(1) + WHOLE + "idle 3\nkey Esc\n" + WAIT + BACK2},
};

// Each change saved before (A), after (B), undone (C) and redone (D): C is
// A and D is B, byte for byte.
TEST(UndoEndToEnd, EveryKindOfChangeIsUndoneAndRedoneExactly) {
    for (const ChangeCase& c : CHANGES) {
        SCOPED_TRACE(c.name + (" / " + c.command));
        Session run(40, 30, save_image("A") + c.command + save_image("B") + UNDO + "shot undone.png\n" +
                                save_image("C") + REDO + "shot redone.png\n" + save_image("D"));
        ASSERT_EQ(run.r.exit_code, 0) << run.r.stderr_text;
        const Folder& f = run.f;
        ASSERT_TRUE(f.exists("D.PCX"));
        EXPECT_TRUE(f.read("B.PCX") != f.read("A.PCX")) << "the command changed nothing";
        EXPECT_TRUE(f.read("C.PCX") == f.read("A.PCX")) << "undone";
        EXPECT_TRUE(f.read("D.PCX") == f.read("B.PCX")) << "redone";
        EXPECT_TRUE(text_at(shot(f, "undone.png"), 4, 5, std::string("Undone: ") + c.name));
        EXPECT_TRUE(text_at(shot(f, "redone.png"), 4, 5, std::string("Redone: ") + c.name));
        if (c.resizes) {
            e2e::Picture a, b;
            ASSERT_TRUE(e2e::read_pcx(f.read("A.PCX"), a));
            ASSERT_TRUE(e2e::read_pcx(f.read("B.PCX"), b));
            EXPECT_NE(a.width, b.width);
            EXPECT_NE(a.depth, b.depth);
        }
    }
}

// Three changes undone one by one pass through every saved state; redo
// comes back the same way; a new change then leaves nothing to redo.
TEST(UndoEndToEnd, SeveralLevelsInARow) {
    Session run(40, 30,
                save_image("S0") + CHANGES[0].command + save_image("S1") + CHANGES[3].command +
                    save_image("S2") + CHANGES[8].command + save_image("S3") + UNDO + save_image("U2") +
                    UNDO + save_image("U1") + UNDO + save_image("U0") + UNDO + "shot none.png\n" + REDO +
                    REDO + save_image("R2") + CHANGES[7].command + REDO + "shot no_redo.png\n");
    ASSERT_EQ(run.r.exit_code, 0) << run.r.stderr_text;
    const Folder& f = run.f;
    const std::pair<const char*, const char*> same[] = {{"U2", "S2"}, {"U1", "S1"}, {"U0", "S0"}, {"R2", "S2"}};
    for (const auto& [a, b] : same)
        EXPECT_TRUE(f.read(std::string(a) + ".PCX") == f.read(std::string(b) + ".PCX")) << a;
    EXPECT_TRUE(f.read("S1.PCX") != f.read("S0.PCX"));
    EXPECT_TRUE(text_at(shot(f, "none.png"), 4, 5, "Nothing to undo"));
    EXPECT_TRUE(text_at(shot(f, "no_redo.png"), 4, 5, "Nothing to redo"));
}

// In preview mode the operations write the result pane only: there is
// nothing to undo after them, while a stroke painted in Zoom_In changes the
// source and is undone there, the result pane left as it is.
TEST(UndoEndToEnd, PreviewModeUndoesTheSourceOnly) {
    const std::string PREVIEW = item(5) + item(2) + item(1) + "idle 10\n";
    Session run(40, 30,
                PREVIEW + save_image("A") + FILTER + item(1) + slider_steps(8, 10) + WHOLE + WAIT + BACK2 +
                    "shot result.png\n" + UNDO + "shot nothing.png\n" + ZOOM_16X_EDIT + STROKE +
                    ZOOM_CLOSE + save_image("B") + UNDO + "shot undone.png\n" + save_image("C"));
    ASSERT_EQ(run.r.exit_code, 0) << run.r.stderr_text;
    const Folder& f = run.f;
    EXPECT_TRUE(text_at(shot(f, "nothing.png"), 4, 5, "Nothing to undo"));
    EXPECT_TRUE(f.read("B.PCX") != f.read("A.PCX"));
    EXPECT_TRUE(f.read("C.PCX") == f.read("A.PCX"));
    // The result pane (from x 322) shows the sharpened image throughout.
    const Shot result = shot(f, "result.png"), undone = shot(f, "undone.png");
    int differing = 0;
    for (int y = 68; y < 68 + 30; ++y)
        for (int x = 322; x < 322 + 40; ++x) differing += result.at(x, y) != undone.at(x, y);
    EXPECT_EQ(differing, 0);
    EXPECT_TRUE(text_at(undone, 4, 5, "Undone: Zoom_In"));
}

}  // namespace
