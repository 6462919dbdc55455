// The file chooser's sort, scrolling and highlight, and the name prompt.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ui/chooser.h"
#include "ui/input.h"
#include "ui/messages.h"
#include "ui_fixture.h"

namespace {

// Scripted keys and clicks drive the modal file list and the name prompt, and the tests then look
// at the returned value, the shared chooser and mouse state, and the screen pixels. The input
// script has to be queued before the call, because the list and the prompt take their input from
// it while they run. The list cases work on real files in the current directory, so the fixture
// first moves into an emptied folder; the name prompt cases need no files and use the plain UI
// fixture. Results of the list are indices into the sorted name table, with -1 for no choice.
constexpr int STILL_OPEN = -2;  // the call was still waiting when input ran out

namespace fs = std::filesystem;

// Runs in a folder of its own holding the files a case asks for.
class ChooserTest : public UiTest {
protected:
    fs::path home, folder;
    // The base set-up runs first, then the process moves into the test's folder, since the names
    // and patterns used later are relative to the current directory.
    void SetUp() override {
        UiTest::SetUp();
        // Saved before the move below, as TearDown has to leave the folder before removing it.
        home = fs::current_path();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("ui_chooser_") + info->name();
        // A parameterised test's name contains a slash, as in PicksTheHighlightedName/Esc; turned
        // into an underscore, it gives one folder instead of a nested path.
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        // Made absolute while the old directory is still current: a relative path would name
        // something else once the process has moved.
        folder = fs::absolute(name);
        // Files left by a run that never reached TearDown would otherwise show up in the list and
        // shift the expected indices.
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::current_path(folder);
    }
    void TearDown() override {
        fs::current_path(home);
        fs::remove_all(folder);
    }
    static void make_files(const std::vector<std::string>& names) {
        // Each stream is a temporary that closes at the end of its statement, so the files are
        // complete before the list scans the folder. One byte of content is enough, because these
        // tests only list names.
        for (const auto& n : names) std::ofstream(n) << "x";
    }
    // NAME00.PCX, NAME01.PCX, ...
    static void make_numbered(int n) {
        // Two digits are a minimum width, so number i sits at index i only up to 100 files. Beyond
        // that NAME100.PCX sorts between NAME10.PCX and NAME11.PCX.
        std::vector<std::string> names;
        char buf[32];
        for (int i = 0; i < n; ++i) {
            std::snprintf(buf, sizeof buf, "NAME%02d.PCX", i);
            names.push_back(buf);
        }
        make_files(names);
    }
    // Returns the chosen index or -1. A script that ends while the list is still waiting surfaces
    // as ProgramExit with code 3, which becomes STILL_OPEN, distinct from a cancel.
    int choose(const std::string& keys, const char* pattern = "*.PCX") {
        script(keys);
        try {
            return choose_file(pattern);
        } catch (const platform::ProgramExit& e) {
            EXPECT_EQ(e.code, 3);
            return STILL_OPEN;
        }
    }
};

TEST_F(ChooserTest, ListsMatchingNamesInByteOrder) {
    // Made out of order on purpose: OTHER.MAP fails the pattern, and lower-case alpha.PCX must
    // come after ZED.PCX, as it does by byte value but not alphabetically.
    make_files({"ZED.PCX", "alpha.PCX", "MID.PCX", "B.PCX", "OTHER.MAP", "A_1.PCX"});
    EXPECT_EQ(choose("key Down\nkey Enter\n"), 0);
    const std::vector<std::string> want{"A_1.PCX", "B.PCX", "MID.PCX", "ZED.PCX", "alpha.PCX"};
    std::vector<std::string> got;
    for (size_t i = 0; i < want.size(); ++i) got.push_back(chooser.file_name_table[i]);
    EXPECT_EQ(got, want);
}

TEST_F(ChooserTest, LeavesTheScreenAsItWas) {
    make_numbered(30);
    // Colouring each row by y % 16 makes a saved area put back one line too high or low differ
    // from the original.
    for (int y = 0; y < 480; ++y) fill_rect(0, y, 639, y, y % 16);
    const std::vector<uint8_t> before(platform::screen_pixels(), platform::screen_pixels() + 640 * 480);
    // One script for each way out: Enter after scrolling, Esc, and the right button after a click
    // on a line.
    for (const char* keys : {"key Down\nkey PgDn\nkey Down\nkey Enter\n", "key Esc\n",
                             "click 60 100\nclick 300 300 right\n"}) {
        choose(keys);
        EXPECT_EQ(std::vector<uint8_t>(platform::screen_pixels(), platform::screen_pixels() + 640 * 480),
                  before)
            << keys;
    }
}

struct ChooseCase {
    const char* name;
    int files;
    const char* keys;
    int result;
};

// GoogleTest prints a failing parameter through this operator; without it the struct would appear
// as raw bytes.
std::ostream& operator<<(std::ostream& o, const ChooseCase& c) { return o << c.name; }

class Choose : public ChooserTest, public ::testing::WithParamInterface<ChooseCase> {};

TEST_P(Choose, PicksTheHighlightedName) {
    const ChooseCase& c = GetParam();
    make_numbered(c.files);
    EXPECT_EQ(choose(c.keys), c.result);
}

// List line k covers y 80 + 16k .. 95 + 16k.
INSTANTIATE_TEST_SUITE_P(
    Cases, Choose,
    ::testing::Values(
        ChooseCase{"DownFromNothingIsFirst", 3, "key Down\nkey Enter\n", 0},
        ChooseCase{"UpFromNothingIsFirst", 3, "key Up\nkey Enter\n", 0},
        ChooseCase{"DownStopsAtLastName", 3, "key Down\nkey Down\nkey Down\nkey Down\nkey Enter\n",
                   2},
        ChooseCase{"UpStopsAtFirstLine", 3, "key Down\nkey Down\nkey Up\nkey Up\nkey Up\nkey Enter\n",
                   0},
        ChooseCase{"DownStopsAtLastVisibleLine", 40,
                   "key Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey "
                   "Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey "
                   "Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey "
                   "Down\nkey Down\nkey Enter\n",
                   22},
        ChooseCase{"EnterWithNothingHighlighted", 3, "key Enter\n", -1},
        ChooseCase{"Esc", 3, "key Down\nkey Esc\n", -1},
        ChooseCase{"RightButtonAccepts", 3, "key Down\nkey Down\nclick 300 300 right\n", 1},
        ChooseCase{"ClickOnALine", 5, "click 60 120\nkey Enter\n", 2},
        ChooseCase{"ClickBelowTheLastName", 3, "click 60 200\nkey Enter\n", -1},
        // The blank line right below a short list (line 3 of 3 names).
        ChooseCase{"ClickOnTheBlankLineBelowTheLastName", 3, "click 60 130\nkey Enter\n", -1},
        ChooseCase{"TwentyThreeFitPgDn", 23, "key PgDn\nkey Down\nkey Enter\n", 0},
        ChooseCase{"TwentyThreeFitEnd", 23, "key End\nkey Down\nkey Enter\n", 0},
        ChooseCase{"TwentyFourPgDn", 24, "key PgDn\nkey Down\nkey Enter\n", 1},
        ChooseCase{"TwentyFourPgDnStopsAtLimit", 24, "key PgDn\nkey PgDn\nkey Down\nkey Enter\n", 1},
        ChooseCase{"TwentyFourEnd", 24, "key End\nkey Down\nkey Enter\n", 1},
        ChooseCase{"ScrolledLastLine", 24, "key End\nclick 60 440\nkey Enter\n", 23},
        ChooseCase{"PgUpAfterEnd", 30, "key End\nkey PgUp\nkey Down\nkey Enter\n", 6},
        ChooseCase{"Home", 30, "key End\nkey Home\nkey Down\nkey Enter\n", 0},
        ChooseCase{"EnterRightAfterPgDn", 30, "key Down\nkey PgDn\nkey Enter\n", -1},
        ChooseCase{"RightButtonRightAfterScroll", 30, "key Down\nkey End\nclick 300 300 right\n",
                   -1},
        ChooseCase{"BarDragToTheEnd", 30, "move 150 100\npress left\nmove 150 470\nrelease "
                                          "left\nkey Down\nkey Enter\n",
                   7},
        ChooseCase{"NoAnswerKeepsWaiting", 3, "key Down\n", STILL_OPEN}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Leaving the list gives the pointer the whole screen back, and a right
// button that accepted is let go before the caller goes on (so it cannot
// also answer the next question).
TEST_F(ChooserTest, LeavesThePointerFreeAndTheButtonsUp) {
    make_numbered(3);
    const struct {
        const char* name;
        const char* keys;
        int result;
    } cases[] = {
        {"right button accepts", "click 60 86\npress right\nidle 3\nrelease right\n", 0},
        {"Esc with the left button held", "move 60 102\npress left\nidle 3\nkey Esc\n", -1},
        {"Enter with the left button held", "move 60 102\npress left\nidle 3\nkey Enter\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        limit_mouse_to_screen();
        EXPECT_EQ(choose(c.keys), c.result);
        // Only the right-button case returns 0. The other two end with the left button still held
        // by their scripts, so the check would fail there.
        if (c.result == 0) {
            EXPECT_EQ(mouse.mouse_buttons, 0);
        }
        const uint16_t whole[4] = {0, 0, 639, 479};
        EXPECT_TRUE(std::equal(whole, whole + 4, mouse.mouse_limit_cache));
        // Lets go of the left button and reads the mouse once, so that a held button does not
        // carry over into the next case.
        script("release left\n");
        read_mouse();
    }
}

TEST_F(ChooserTest, AtMostTwoHundredNames) {
    std::vector<std::string> names;
    char buf[32];
    for (int i = 0; i < 230; ++i) {
        std::snprintf(buf, sizeof buf, "F%03d.MAP", i);
        names.push_back(buf);
    }
    make_files(names);
    // 200 listed: the last top is 177, and the second visible line is 178.
    EXPECT_EQ(choose("key End\nkey Down\nkey Down\nkey Enter\n", "*.MAP"), 178);
    // Strictly ascending neighbours rule out duplicates as well as disorder. Which 200 of the 230
    // names were kept is not checked.
    for (int i = 1; i < MAX_LISTED_FILES; ++i)
        EXPECT_LT(std::string(chooser.file_name_table[i - 1]), std::string(chooser.file_name_table[i]));
}

// File > Load's list: every kind of image it reads, the PCX names first,
// then the others, each group in byte order, one cap of 200 names for all.
TEST_F(ChooserTest, ImageListPutsPcxFirstThenTheOtherKinds) {
    const struct {
        const char* what;
        std::vector<std::string> files;
        std::vector<std::string> listed;
    } cases[] = {
        {"PCX only, as before", {"B.PCX", "a.pcx", "A.PCX", "C.MAP"}, {"A.PCX", "B.PCX", "a.pcx"}},
        {"every kind, any case",
         {"Z.PCX", "photo.png", "A.PGM", "m.PPM", "bits.pbm", "X.PNG", "K.pcx", "N.TXT", "P.PRT",
          "long_name.png", "Q.PNGX"},
         {"K.pcx", "Z.PCX", "A.PGM", "X.PNG", "bits.pbm", "m.PPM", "photo.png"}},
        {"no PCX at all", {"B.PNG", "A.PGM"}, {"A.PGM", "B.PNG"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one folder, so the files of the previous case must go before the new
        // ones are made.
        for (const auto& entry : fs::directory_iterator(folder)) fs::remove(entry.path());
        make_files(c.files);
        chooser.reset();
        script("key Down\nkey Enter\n");
        ASSERT_EQ(choose_image_file(), 0);
        std::vector<std::string> got(chooser.file_name_table, chooser.file_name_table + c.listed.size());
        EXPECT_EQ(got, c.listed);
        // The entry after the last expected name must be null: this catches extra names such as
        // N.TXT or Q.PNGX, and in the third case a leftover from the longer list before it.
        EXPECT_EQ(chooser.file_name_table[c.listed.size()], nullptr);
    }
}

TEST_F(ChooserTest, ImageListCapKeepsThePcxNames) {
    make_numbered(198);
    make_files({"D.PNG", "C.PGM", "B.PPM", "A.PBM"});
    script("key End\nkey Down\nkey Enter\n");
    // 202 files match but 200 are listed, so End puts 200 - 23 = 177 on top and Down highlights
    // that line.
    EXPECT_EQ(choose_image_file(), 177);
    // 198 PCX names, then the two others found first, in byte order.
    for (int i = 0; i < 198; ++i)
        EXPECT_NE(std::string(chooser.file_name_table[i]).find(".PCX"), std::string::npos) << i;
    // Two of the four other images fill the places left. The test accepts any two, provided they
    // are in order.
    const std::string last[2] = {chooser.file_name_table[198], chooser.file_name_table[199]};
    EXPECT_LT(last[0], last[1]);
    for (const std::string& name : last) EXPECT_EQ(name.find(".PCX"), std::string::npos) << name;

    // More PCX names than the cap: only they are listed.
    make_numbered(100);
    char name[16];
    // These join the 198 PCX files from above, 308 in all, so no place remains for another kind.
    for (int i = 0; i < 110; ++i) {
        std::snprintf(name, sizeof name, "M%d.PCX", i);
        make_files({name});
    }
    script("key Esc\n");
    EXPECT_EQ(choose_image_file(), -1);
    for (int i = 0; i < MAX_LISTED_FILES; ++i)
        EXPECT_NE(std::string(chooser.file_name_table[i]).find(".PCX"), std::string::npos) << i;
}

TEST_F(ChooserTest, NoMatchReportsAndCancels) {
    make_files({"A.MAP"});
    for (int y = 0; y < 480; ++y) fill_rect(0, y, 639, y, y % 16);
    EXPECT_EQ(choose("key Esc\n"), -1);  // the key dismisses the error message
    // The list's frame and bar are gone again.
    int wrong = 0;
    // The rectangle takes in the list's frame and scroll bar. Counting the wrong pixels gives one
    // failure with a total instead of one for each pixel.
    for (int y = 67; y <= 452; ++y)
        for (int x = 23; x <= 170; ++x) wrong += pixel(x, y) != y % 16;
    EXPECT_EQ(wrong, 0);
}

struct NameCase {
    const char* name;
    int max_length;
    const char* keys;
    // The name with its extension, expected even after Esc, where only prompt_result tells that
    // the prompt was cancelled. With a limit of 20, sixteen typed letters still come back as
    // twelve: the field is the tighter bound.
    const char* result;
    int prompt_result;
};

std::ostream& operator<<(std::ostream& o, const NameCase& c) { return o << c.name; }

class AskName : public UiTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(AskName, BuildsTheName) {
    const NameCase& c = GetParam();
    script(c.keys);
    EXPECT_STREQ(ask_file_name(c.max_length, ".PCX"), c.result);
    // The table's 255 becomes true and its 0 false before the comparison, so the chooser's own
    // value is expected to be 1 or 0, not 255.
    EXPECT_EQ(chooser.prompt_result, c.prompt_result == 255);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AskName,
    ::testing::Values(
        NameCase{"BackspaceThenType", 8, "type ab\nkey Backspace\ntype c\nkey Enter\n", "ac.PCX",
                 255},
        NameCase{"NoBlanksBeforeTheDot", 8, "type abc\nkey Backspace\nkey Backspace\nkey Enter\n",
                 "a.PCX", 255},
        NameCase{"NinthCharacterIgnored", 8, "type abcdefghi\nkey Enter\n", "abcdefgh.PCX", 255},
        NameCase{"PunctuationIgnored", 8, "type a-b.c d\nkey Enter\n", "abcd.PCX", 255},
        NameCase{"UnderscoreAndDigits", 8, "type Ab_9\nkey Enter\n", "Ab_9.PCX", 255},
        NameCase{"UpperKIsALetter", 8, "type xK\nkey Enter\n", "xK.PCX", 255},
        NameCase{"LeftDeletes", 8, "type xyK\nkey Left\nkey Left\nkey Enter\n", "x.PCX", 255},
        NameCase{"DeleteOnEmptyName", 8, "key Backspace\ntype q\nkey Enter\n", "q.PCX", 255},
        NameCase{"EmptyName", 8, "key Enter\n", ".PCX", 255},
        NameCase{"EscCancels", 8, "type ab\nkey Esc\n", "ab.PCX", 0},
        NameCase{"LongestNameFitsTheField", 20, "type abcdefghijklmnop\nkey Enter\n",
                 "abcdefghijkl.PCX", 255}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(UiTest, NamePromptClearsTheMessageArea) {
    // Paints the area in another colour first, so that pixels the prompt fails to clear are missed
    // in the count below. Both bounds are inclusive: rows 16 to 64 make 49.
    fill_rect(0, 16, 639, 64, 9);
    script("type ab\nkey Enter\n");
    ask_file_name(8, ".PCX");
    EXPECT_EQ(count(0, 16, 639, 64, background_color), 640 * 49);
}

}  // namespace
