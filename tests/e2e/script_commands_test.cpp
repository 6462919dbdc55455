// The script commands that name what the program shows (menu, answer,
// choose, value, wait, expect, exit) on the real program: each with what it
// does and the errors that end a run with code 4; the file list scrolled to
// a name from wherever it stands; `wait` after every kind of long operation
// at several image sizes; and the worked example of the scripting guide.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <functional>
#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/gray_pcx.h"

namespace {

using e2e::Folder;
using e2e::Picture;

Picture small(int seed) {
    return e2e::picture(16, 8, [seed](int x, int y) { return (x * 16 + y * 3 + seed) & 255; });
}

// A folder with A.PCX and B.PCX.
Folder two_images() {
    Folder f;
    f.write("A.PCX", e2e::gray_pcx_file(small(0)));
    f.write("B.PCX", e2e::gray_pcx_file(small(100)));
    return f;
}

Picture saved(const Folder& f, const std::string& name) {
    Picture p;
    EXPECT_TRUE(e2e::read_pcx(f.read(name), p)) << name;
    return p;
}

// As e2e::run, but a run that does not end within two minutes is stopped
// (exit code 124): a `wait` that never ends fails its test instead of
// holding up the suite.
e2e::Result run_bounded(const Folder& folder, const std::string& script,
                        const std::vector<std::string>& extra = {}) {
    folder.write("script.txt", script);
    std::string command = "cd '" + folder.path.string() + "' && timeout 120 '" QUILLORA_BINARY
                          "' --headless --script script.txt";
    for (const auto& a : extra) command += " '" + a + "'";
    command += " 2>stderr.txt </dev/null";
    const int status = std::system(command.c_str());
    e2e::Result r;
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.stderr_text = folder.read("stderr.txt");
    return r;
}

const std::string SAVE_OUT =
    "menu File Save Image Entire_Image\nanswer yes\ntype OUT\nkey Enter\nwait\n";
const std::string MAIN_LINE = "'File  Display  Edit  Analyze  Options  Status'";

struct CommandCase {
    const char* name;
    std::string script;
    bool image;  // A.PCX named on the command line
    int exit_code;
    std::string message;  // the whole standard error
    std::function<void(const Folder&)> check = nullptr;

    friend std::ostream& operator<<(std::ostream& o, const CommandCase& c) { return o << c.name; }
};

class ScriptCommands : public ::testing::TestWithParam<CommandCase> {};

TEST_P(ScriptCommands, DoWhatTheySayOrEndTheRunSayingWhy) {
    const CommandCase& c = GetParam();
    const Folder f = two_images();
    const auto r = e2e::run(f, c.script, c.image ? std::vector<std::string>{"A.PCX"}
                                                 : std::vector<std::string>{});
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.stderr_text, c.message);
    if (c.check) c.check(f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptCommands,
    ::testing::Values(
        // ---- menu, choose, answer, wait, exit: a run that goes as planned
        CommandCase{"LoadChosenByNameSavedAndExited",
                    "menu file LOAD image New\nchoose b.pcx\nwait\nexpect File  Display\n" +
                        SAVE_OUT + "exit\n",
                    false, 0, "",
                    [](const Folder& f) { EXPECT_EQ(saved(f, "OUT.PCX"), small(100)); }},
        CommandCase{"AnswerNoKeepsTheImage",
                    "menu File Load Image New\nchoose B.PCX\nexpect Ok to Overwrite Current "
                    "Image?\nanswer no\n" + SAVE_OUT + "exit\n",
                    true, 0, "",
                    [](const Folder& f) { EXPECT_EQ(saved(f, "OUT.PCX"), small(0)); }},
        // The highlight moved by keys or a menu opened by the mouse: the
        // words start from where the menu stands.
        CommandCase{"MenuAfterTheHighlightWasMovedByKeys",
                    "key Enter\nkey Right\nkey Right\nkey Right\nmenu File Exit\nanswer yes\n",
                    false, 0, ""},
        CommandCase{"MenuAfterAMenuOpenedByTheMouse",
                    "key Enter\nclick 24 8\nexpect Load  Save\nmenu Exit\nanswer yes\n", false, 0,
                    ""},
        // Edit > Data shows its line again; Filter is found one level up,
        // File back at the main menu.
        // A button held over the image: a menu line takes no Esc then, so
        // the words let it go before they back out.
        CommandCase{"AHeldButtonIsLetGoFirst",
                    "menu Edit Data\nexpect Negative\nmove 300 300\npress left\nmenu File\nexpect "
                    "Load  Save\nexit\n",
                    true, 0, ""},
        CommandCase{"FirstWordFoundOnTheWayBack",
                    "menu Edit Data\nexpect Negative\nmenu Filter\nexpect Sharpen  Blur\nmenu "
                    "File\nexpect Load  Save\nexit\n",
                    true, 0, ""},
        CommandCase{"ExitFromTheFileList", "menu File Load Image New\nexpect-not Load\nexit\n",
                    false, 0, ""},
        CommandCase{"ExitFromTheSlider", "menu Edit Filter Sharpen\nexit\n", true, 0, ""},
        CommandCase{"UsedUpWithoutExit", "menu File\n", false, 3, ""},
        // ---- drop: the commands after it see the screen once it is taken
        CommandCase{"AnswerAfterADropAnswersItsQuestion",
                    "key Enter\ndrop B.PCX\nanswer yes\nwait\n" + SAVE_OUT + "exit\n", true, 0, "",
                    [](const Folder& f) { EXPECT_EQ(saved(f, "OUT.PCX"), small(100)); }},
        CommandCase{"ExpectAfterADropInASubmenuSeesItsQuestion",
                    "menu Edit Filter\ndrop B.PCX\nexpect Ok to Overwrite Current Image?\nanswer "
                    "no\n" + SAVE_OUT + "exit\n",
                    true, 0, "", [](const Folder& f) { EXPECT_EQ(saved(f, "OUT.PCX"), small(0)); }},
        CommandCase{"WaitAfterADropWaitsForTheLoad",
                    "key Enter\ndrop B.PCX\nwait\nexpect-not Loading\n" + SAVE_OUT + "exit\n", false,
                    0, "", [](const Folder& f) { EXPECT_EQ(saved(f, "OUT.PCX"), small(100)); }},
        // A slider takes no drop: `value` goes on there, and the area menu
        // after it takes the drop.
        CommandCase{"ADropAtTheSliderWaitsForAMenu",
                    "menu Edit Filter Sharpen\ndrop B.PCX\nvalue 10\nanswer yes\nwait\n" + SAVE_OUT +
                        "exit\n",
                    true, 0, "", [](const Folder& f) { EXPECT_EQ(saved(f, "OUT.PCX"), small(100)); }},
        // ---- value
        CommandCase{"ValueInPercentOnThePercentSlider",
                    "menu Edit Size Reduce_All\nvalue 50\nvalue 75\nanswer yes\nwait\n" + SAVE_OUT +
                        "exit\n",
                    true, 0, "",
                    [](const Folder& f) {
                        const Picture p = saved(f, "OUT.PCX");
                        EXPECT_EQ(p.width, 8);
                        EXPECT_EQ(p.depth, 6);
                    }},
        // The second slider starts at the value the first one set.
        CommandCase{"ValueFromWhereTheSliderStands",
                    "menu Edit Data Insert\nvalue 200\nmenu Entire_Image\nanswer yes\nwait\n"
                    "menu Insert\nvalue 7\nmenu Entire_Image\nanswer yes\nwait\n" + SAVE_OUT +
                        "exit\n",
                    true, 0, "",
                    [](const Folder& f) {
                        const Picture p = saved(f, "OUT.PCX");
                        EXPECT_EQ(p, e2e::picture(16, 8, [](int, int) { return 255 - 7; }));
                    }},
        // ---- expect
        CommandCase{"ExpectSeesMessagesAndTheirRemoval",
                    "menu Edit\nexpect ERROR - No Image Present\nexpect Press any key to "
                    "continue\nkey Esc\nexpect-not Press any key\nexpect File  Display\nexit\n",
                    false, 0, ""},
        CommandCase{"ExpectNotSeesTheSliderNumbersGo",
                    "menu Edit Filter Sharpen\nexpect 20\nvalue 10\nexpect-not 20\nexit\n", true, 0,
                    ""},
        // ---- errors
        CommandCase{"UnknownFirstWord", "menu Foo\n", false, 4,
                    "script.txt:1: menu: no item 'Foo' on the menu line (items: File, Display, "
                    "Edit, Analyze, Options, Status)\n"},
        CommandCase{"WordOnTheWrongLevel", "menu File Load Sharpen\n", false, 4,
                    "script.txt:1: menu: no item 'Sharpen' on the menu line (items: Image, Curve, "
                    "User_Filter)\n"},
        CommandCase{"WordAfterAMessage", "\nmenu Edit Filter\n", false, 4,
                    "script.txt:2: menu: no item 'Filter' on the menu line; the screen shows "
                    "\"ERROR - No Image Present\"\n"},
        CommandCase{"NameNotInTheList", "menu File Load Image New\nchoose C.PCX\n", false, 4,
                    "script.txt:2: choose: no file 'C.PCX' in the list (files: A.PCX, B.PCX)\n"},
        CommandCase{"ChooseWithoutAList", "key Enter\nchoose A.PCX\n", false, 4,
                    "script.txt:2: choose: no file list shown (menu line: " + MAIN_LINE + ")\n"},
        CommandCase{"AnswerWithoutAQuestion", "key Enter\nanswer yes\n", false, 4,
                    "script.txt:2: answer: no Yes/No question shown (menu line: " + MAIN_LINE +
                        ")\n"},
        CommandCase{"ValueNotAPercentStep", "menu Edit Size Reduce_All\nvalue 51\n", true, 4,
                    "script.txt:2: value: 51 is not a step of the slider (steps: 37, 43, 50, 56, "
                    "62, 68, 75, 81, 87, 93, 100)\n"},
        CommandCase{"ValueOutOfRange", "menu Edit Filter Sharpen\nvalue 21\n", true, 4,
                    "script.txt:2: value: 21 is not a step of the slider (steps: 0..20)\n"},
        CommandCase{"ValueWithoutASlider", "key Enter\nvalue 3\n", false, 4,
                    "script.txt:2: value: no slider shown (menu line: " + MAIN_LINE + ")\n"},
        CommandCase{"ExpectMissed", "key Enter\nexpect Saving\n", false, 4,
                    "script.txt:2: expect: 'Saving' not shown (menu line: " + MAIN_LINE +
                        "; message lines: '', '')\n"},
        CommandCase{"ExpectNotMissed", "menu File\nexpect-not Print\n", false, 4,
                    "script.txt:2: expect-not: 'Print' shown (menu line: 'Load  Save  Print  "
                    "Exit'; message lines: '', '')\n"}),
    [](const ::testing::TestParamInfo<CommandCase>& param) { return std::string(param.param.name); });

// ---- the file list -----------------------------------------------------------

struct ListCase {
    const char* keys_before;  // raw keys that move the list first
    const char* name;
    int index;  // of the file that must be loaded
    friend std::ostream& operator<<(std::ostream& o, const ListCase& c) {
        return o << '"' << c.keys_before << "\" " << c.name;
    }
};

class ChooseInALongList : public ::testing::TestWithParam<ListCase> {};

// 60 files, more than the 23 lines the list shows: each name is reached by
// scrolling from where the list stands, and the file loaded is that one.
TEST_P(ChooseInALongList, LoadsTheFileNamed) {
    const ListCase& c = GetParam();
    Folder f;
    for (int i = 0; i < 60; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "N%02d.PCX", i);
        f.write(name, e2e::gray_pcx_file(e2e::picture(3, 2, [i](int, int) { return i * 4; })));
    }
    const auto r = e2e::run(f, std::string("menu File Load Image New\n") + c.keys_before +
                                   "choose " + c.name + "\nwait\n" + SAVE_OUT + "exit\n");
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_EQ(saved(f, "OUT.PCX"), e2e::picture(3, 2, [&](int, int) { return c.index * 4; }));
}

INSTANTIATE_TEST_SUITE_P(Table, ChooseInALongList,
                         ::testing::Values(ListCase{"", "N05.PCX", 5}, ListCase{"", "N22.PCX", 22},
                                           ListCase{"", "N30.PCX", 30},
                                           ListCase{"", "N59.PCX", 59},
                                           ListCase{"key End\n", "N02.PCX", 2},
                                           ListCase{"key End\n", "N50.PCX", 50},
                                           ListCase{"key End\nkey Down\nkey Down\n", "N37.PCX", 37},
                                           ListCase{"key Down\nkey Down\nkey Down\nkey Down\n",
                                                    "N01.PCX", 1},
                                           ListCase{"key PgDn\nkey PgDn\n", "n40.pcx", 40},
                                           ListCase{"key PgDn\nkey PgDn\n", "N01.PCX", 1}));

// ---- every loop that waits for the user ---------------------------------------

struct LoopCase {
    const char* name;
    const char* reach;  // from the start to the loop
    const char* check;  // an expect line about what is shown while it waits
    bool image;
    friend std::ostream& operator<<(std::ostream& o, const LoopCase& c) { return o << c.name; }
};

class WaitStopsAt : public ::testing::TestWithParam<LoopCase> {};

// `wait` ends in each of them (it would go on for ever in a loop the program
// did not report), and `exit` backs out of each with Esc.
TEST_P(WaitStopsAt, EveryLoopThatWaitsForTheUser) {
    const LoopCase& c = GetParam();
    const Folder f = two_images();
    const auto r = run_bounded(f, std::string(c.reach) + "\nwait\n" + c.check + "\nexit\n",
                            c.image ? std::vector<std::string>{"A.PCX"} : std::vector<std::string>{});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.stderr_text, "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, WaitStopsAt,
    ::testing::Values(
        LoopCase{"TitleScreen", "", "expect-not File", false},
        LoopCase{"MainMenu", "key Enter", "expect File  Display", false},
        LoopCase{"YesNo", "menu Edit Data Negative Entire_Image", "expect Yes    No", true},
        LoopCase{"Slider", "menu Edit Filter Sharpen", "expect 20", true},
        LoopCase{"FileList", "menu File Load Image New", "expect New  Append", false},
        LoopCase{"NamePrompt", "menu File Save Image Entire_Image\nanswer yes", "expect File Name [.PCX]",
                 true},
        LoopCase{"PressAnyKey", "menu Edit", "expect Press any key to continue", false},
        LoopCase{"StatusScreen", "menu Status", "expect File  Display", false},
        LoopCase{"AreaDrag", "menu Edit Data Negative Select_Area", "expect Select_Area.......RB=OK", true},
        LoopCase{"ResizeDrag", "menu Edit Size Resize_Area", "expect Select_Area", true},
        LoopCase{"ZoomOut", "menu Display Zoom_Out", "expect Press any key", true},
        LoopCase{"ZoomView", "menu Display Zoom_In Image 4X", "expect SPACEBAR=Edit", true},
        LoopCase{"DataView", "menu Display Zoom_In Image+Data", "expect Select_Point...", true},
        LoopCase{"CurveFreehand", "menu Options Print_Curve Edit", "expect Edit...", false},
        LoopCase{"CurveSlope", "menu Options Print_Curve Slope", "expect Select 1st Point...", false}),
    [](const ::testing::TestParamInfo<LoopCase>& param) { return std::string(param.param.name); });

// ---- wait after long operations ------------------------------------------------

struct LongOperation {
    const char* name;
    std::string start;      // from the main menu to the operation running
    const char* line_after;  // part of the menu line shown once it is done
    bool prints;             // the result is the printer output, not the image
};

const LongOperation LONG_OPERATIONS[] = {
    {"Sharpen", "menu Edit Filter Sharpen\nvalue 10\nmenu Entire_Image\nanswer yes\n",
     "Sharpen  Blur", false},
    {"Negative", "menu Edit Data Negative Entire_Image\nanswer yes\n", "Negative  Remap_Gray",
     false},
    {"Rotate", "menu Edit Position Rotate Entire_Image\nanswer yes\n", "Rotate  Mirror", false},
    {"Reduce_All", "menu Edit Size Reduce_All\nvalue 50\nvalue 75\nanswer yes\n",
     "Resize_Area  Reduce_All", false},
    {"Burkes_Dither", "menu Edit Dither/Halftone Burkes_Dither\nanswer yes\n", "Data  Filter",
     false},
    {"Print", "menu File Print Threshold\nvalue 100\nanswer yes\n", "File  Display", true},
};

struct WaitCase {
    int operation;
    int width, depth;
    friend std::ostream& operator<<(std::ostream& o, const WaitCase& c) {
        return o << LONG_OPERATIONS[c.operation].name << ' ' << c.width << 'x' << c.depth;
    }
};

class WaitAfter : public ::testing::TestWithParam<WaitCase> {};

// After `wait` the menu line of the finished operation is shown, and a key
// that follows reaches the menus: an Esc taken by the operation's test for
// Esc would stop it early and leave a different result than a run in which
// nothing follows the wait.
TEST_P(WaitAfter, LeavesTheNextLinesToTheMenus) {
    const WaitCase& c = GetParam();
    const LongOperation& op = LONG_OPERATIONS[c.operation];
    const Picture source = e2e::picture(c.width, c.depth, [](int x, int y) {
        return (x * 7 + y * 13 + (x * y) % 31) & 255;
    });
    auto result = [&](const std::string& after) {
        Folder f;
        f.write("IMAGE.PCX", e2e::gray_pcx_file(source));
        const auto r = run_bounded(f, op.start + "wait\n" + after + SAVE_OUT + "exit\n", {"IMAGE.PCX"});
        EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
        return op.prints ? f.read("LPT1.PRN") : f.read("OUT.PCX");
    };
    const std::string plain = result("");
    const std::string followed = result(std::string("expect ") + op.line_after + "\nkey Esc\n");
    EXPECT_FALSE(plain.empty());
    EXPECT_TRUE(plain == followed) << "the key after the wait changed the result";
    if (!op.prints) {
        EXPECT_NE(plain, e2e::gray_pcx_file(source));
    }
}

std::vector<WaitCase> wait_cases() {
    std::vector<WaitCase> cases;
    for (int op = 0; op < int(std::size(LONG_OPERATIONS)); ++op)
        for (auto [w, d] : {std::pair{9, 5}, std::pair{300, 260}, std::pair{1100, 1500}})
            cases.push_back({op, w, d});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, WaitAfter, ::testing::ValuesIn(wait_cases()));

TEST(WaitAfterNegative, LeavesEveryRowDone) {
    const Picture source = e2e::picture(700, 900, [](int x, int y) { return (x + 3 * y) & 255; });
    Folder f;
    f.write("IMAGE.PCX", e2e::gray_pcx_file(source));
    const auto r = run_bounded(
        f, "menu Edit Data Negative Entire_Image\nanswer yes\nwait\nkey Esc\n" + SAVE_OUT + "exit\n",
        {"IMAGE.PCX"});
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_EQ(saved(f, "OUT.PCX"),
              e2e::picture(700, 900, [&](int x, int y) { return 255 - source.at(x, y); }));
}

// ---- the worked example ----------------------------------------------------------

// The guide's batch script, run over a folder by its shell loop: each result
// is its own source sharpened, under the source's name in sharp/.
TEST(WorkedExample, SharpensAFolderIntoSharpUnderTheSourcesNames) {
    const std::string examples = std::string(QUILLORA_SOURCE_DIR) + "/scripts/examples/";
    const struct {
        std::string source;
        Picture picture;
    } scans[] = {
        {"scan1.pcx", e2e::picture(40, 30, [](int x, int y) { return x < 20 ? 60 : 200 + y; })},
        {"SCAN2.PCX", e2e::picture(25, 17, [](int x, int y) { return (x * y * 9) & 255; })},
    };
    std::vector<std::string> results;
    {
        const Folder f;
        for (const auto& scan : scans) f.write(scan.source, e2e::gray_pcx_file(scan.picture));
        const std::string command = "sh '" + examples + "sharpen_all.sh' '" + f.path.string() +
                                    "' '" QUILLORA_BINARY "' >'" + (f / "loop.txt").string() +
                                    "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << f.read("loop.txt");
        EXPECT_FALSE(f.exists("SHARP.PCX"));
        for (const auto& scan : scans) {
            EXPECT_TRUE(f.exists("sharp/" + scan.source)) << f.read("loop.txt");
            results.push_back(f.read("sharp/" + scan.source));
        }
        // A second run replaces nothing: each result there is refused.
        EXPECT_NE(std::system(command.c_str()), 0);
        EXPECT_NE(f.read("loop.txt").find("sharp/scan1.pcx exists; not replaced"), std::string::npos)
            << f.read("loop.txt");
        for (size_t i = 0; i < std::size(scans); ++i)
            EXPECT_TRUE(f.read("sharp/" + scans[i].source) == results[i]);
    }
    // The batch script by itself on each source gives the same file.
    std::string batch;
    {
        std::ifstream in(examples + "sharpen.txt");
        std::stringstream text;
        text << in.rdbuf();
        batch = text.str();
    }
    for (size_t i = 0; i < std::size(scans); ++i) {
        const Folder one;
        one.write(scans[i].source, e2e::gray_pcx_file(scans[i].picture));
        const auto r = e2e::run(one, batch, {scans[i].source});
        EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
        EXPECT_TRUE(results[i] == one.read("SHARP.PCX")) << scans[i].source;
        Picture p;
        ASSERT_TRUE(e2e::read_pcx(results[i], p));
        EXPECT_EQ(p.width, scans[i].picture.width);
        EXPECT_EQ(p.depth, scans[i].picture.depth);
        EXPECT_NE(p, scans[i].picture);
    }
}

// A result already in sharp/ is kept, and the other images are sharpened.
TEST(WorkedExample, KeepsAResultThatIsThereAlready) {
    const Folder f;
    f.write("scan1.pcx", e2e::gray_pcx_file(small(0)));
    f.write("scan2.pcx", e2e::gray_pcx_file(small(100)));
    std::filesystem::create_directories(f / "sharp");
    f.write("sharp/scan1.pcx", "mine");
    const std::string command = "sh '" QUILLORA_SOURCE_DIR "/scripts/examples/sharpen_all.sh' '" +
                                f.path.string() + "' '" QUILLORA_BINARY "' 2>/dev/null >/dev/null";
    EXPECT_NE(std::system(command.c_str()), 0);
    EXPECT_EQ(f.read("sharp/scan1.pcx"), "mine");
    EXPECT_TRUE(f.exists("sharp/scan2.pcx"));
}

// Without PROGRAM the loop runs the program ./run.sh built beside it.
TEST(WorkedExample, FindsTheProgramTheRunCommandBuilt) {
    const Folder f;
    const std::filesystem::path tree = f / "tree";
    std::filesystem::create_directories(tree / "scripts/examples");
    std::filesystem::create_directories(tree / "build/release");
    for (const char* name : {"sharpen_all.sh", "sharpen.txt"})
        std::filesystem::copy_file(std::string(QUILLORA_SOURCE_DIR "/scripts/examples/") + name,
                                   tree / "scripts/examples" / name);
    std::filesystem::create_symlink(QUILLORA_BINARY, tree / "build/release/quillora");
    f.write("scan1.pcx", e2e::gray_pcx_file(small(0)));
    const std::string command = "PATH=/usr/bin:/bin sh '" + (tree / "scripts/examples/sharpen_all.sh").string() +
                                "' '" + f.path.string() + "' >'" + (f / "loop.txt").string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << f.read("loop.txt");
    EXPECT_TRUE(f.exists("sharp/scan1.pcx"));
}

// An image of the name the batch script saves under would be lost: the loop
// does not start.
TEST(WorkedExample, RefusesAFolderThatHoldsTheResultName) {
    const Folder f;
    f.write("SHARP.PCX", "mine");
    f.write("scan1.pcx", e2e::gray_pcx_file(small(0)));
    const std::string command = "sh '" QUILLORA_SOURCE_DIR "/scripts/examples/sharpen_all.sh' '" +
                                f.path.string() + "' '" QUILLORA_BINARY "' 2>/dev/null";
    EXPECT_NE(std::system(command.c_str()), 0);
    EXPECT_EQ(f.read("SHARP.PCX"), "mine");
    EXPECT_FALSE(f.exists("sharp/scan1.pcx"));
}

}  // namespace
