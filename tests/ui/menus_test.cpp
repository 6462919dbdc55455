// Menu lines and select_menu: boundaries, keys, mouse, scrolling.
#include <cstring>
#include <vector>

#include "ui/dialogs.h"
#include "ui/shown.h"
#include "ui_fixture.h"
#include "view/view_layout.h"

namespace {

// Negative, so it cannot be mistaken for an item number, which starts at 1, or for the 0 that a
// press on a scroll bar gives when nothing is highlighted.
constexpr int RAN_OUT = -1;  // the call was still waiting when input ran out

// Each boundary is the left edge of the second blank of a gap, with exactly i
// words before it; a bracketed label lies beyond the last boundary.
TEST(MenuTable, BoundariesFallInTheGapsAfterEachWord) {
    for (int line = 0; line < MENU_LINE_COUNT; ++line) {
        // Entries from d[1] on are the right boundaries of items 1, 2 and so on, in screen pixels,
        // and the first 0 among them ends the list. A 0 in d[1] therefore means a line with
        // nothing to choose.
        const MenuDescriptor& d = menu_descriptor(line);
        if (d[1] == 0) continue;  // a caption or label
        const char* text = menu_text[line];
        SCOPED_TRACE(text);
        const int len = static_cast<int>(std::strlen(text));
        std::vector<int> word_ends;  // index just past each word that can be chosen
        // A word ends where a non-blank is followed by a blank or by the end of the text, so a
        // name joined by underscores counts as one word. The scan stops at the first '[', which
        // keeps a bracketed label out of the count.
        for (int i = 0; i < len && text[i] != '['; ++i)
            if (text[i] != ' ' && (i + 1 == len || text[i + 1] == ' ')) word_ends.push_back(i + 1);
        // The bound of 19 keeps the index items + 1 inside the 20 entries even when no 0 follows
        // the last boundary.
        int items = 0;
        while (items < 19 && d[items + 1] != 0) ++items;
        ASSERT_EQ(items, static_cast<int>(word_ends.size()));
        for (int i = 1; i <= items; ++i) {
            // The text starts 16 pixels in, at column 3, and a cell is 8 pixels wide, so every
            // boundary must be 16 plus a multiple of 8.
            ASSERT_EQ((d[i] - 16) % 8, 0) << "boundary " << i;
            const int cell = (d[i] - 16) / 8;
            // The word must end at or before the first blank of the gap, which is cell - 1. A
            // boundary of 56 gives cell 5, so a four-letter word at the start of the text, ending
            // at index 4, counts as before it.
            int before = 0;
            for (int end : word_ends) before += end <= cell - 1;
            EXPECT_EQ(before, i) << "boundary " << i;
            // The blanks either side of the boundary (the last one may lie past the text).
            EXPECT_TRUE(cell - 1 >= len || text[cell - 1] == ' ') << "boundary " << i;
            EXPECT_TRUE(cell >= len || text[cell] == ' ') << "boundary " << i;
        }
        // Code that walks a descriptor stops at the first 0, so no stray value may stand behind
        // the last boundary.
        for (int i = items + 1; i < 20; ++i) EXPECT_EQ(d[i], 0);
    }
}

TEST(MenuTable, CaptionsAndLabelsHaveNoItems) {
    // Here every entry must be 0, d[0] included, while the boundary test above skips these lines
    // on d[1] alone.
    for (int line : {0, 30, 31, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44})
        for (int16_t w : menu_descriptor(line)) EXPECT_EQ(w, 0) << line;
}

// What scripts match their menu words against: the words that can be
// chosen, without the bracketed labels or the captions' text.
TEST(MenuTable, ItemsForScriptsAreTheWordsThatCanBeChosen) {
    using Items = std::vector<std::string>;
    const struct {
        int line;
        Items items;
    } cases[] = {
        {ML_MAIN, {"File", "Display", "Edit", "Analyze", "Options", "Status"}},
        {ML_COLOR_ENTRY, {"Red", "Green", "Blue", "Gray", "Default"}},
        {ML_HP_RES, {"75", "100", "150", "300"}},
        {ML_ZOOM_FACTOR, {"2X", "4X", "8X", "16X"}},
        {ML_YES_NO, {"Yes", "No"}},
        {ML_DITHER, {"Burkes_Dither", "Halftone_1", "Halftone_2", "Halftone_3"}},
        {ML_SELECT_AREA, {}},
        {ML_EPSON_LABEL, {}},
    };
    // The order of the items counts too, since the vectors are compared element by element. The
    // two lines without items must give an empty list, not their caption.
    for (const auto& c : cases) EXPECT_EQ(menu_items_of(c.line), c.items) << menu_text[c.line];
    EXPECT_EQ(menu_items_of(ML_COLOR).size(), 18u);
}

// Runs a menu from scripted input and reads the outcome back from the pixels of the menu line, so
// the tests see what a user would see and not only the returned number.
class MenuTest : public UiTest {
protected:
    // The items whose highlight is on the menu line (13 on 2 over the
    // inverted line).
    std::vector<int> highlighted(int line) {
        std::vector<int> items;
        const MenuDescriptor& d = menu_descriptor(line);
        // Item i lies between boundaries i - 1 and i, and both boundary columns are left out so
        // that a neighbour's highlight is not counted. On the main menu item 2 is searched from x
        // = 57 to 127. One pixel of colour 2 in rows 0 to 15 is enough.
        for (int i = 1; i < 20 && d[i] != 0; ++i)
            if (count(d[i - 1] + 1, 0, d[i] - 1, 15, 2) > 0) items.push_back(i);
        return items;
    }
    // Queues the script and runs one menu call on it. A call that is still waiting when the script
    // is used up leaves by ProgramExit, which becomes RAN_OUT here, so the test goes on and can
    // still look at the screen.
    int run_menu(int line, const std::string& text) {
        script(text);
        try {
            return menu_choice(line);
        } catch (const platform::ProgramExit& e) {
            // Exit code 3 is the one expected when input runs out; an exit with another code fails
            // the test although RAN_OUT is still returned.
            EXPECT_EQ(e.code, 3);
            return RAN_OUT;
        }
    }
};

TEST_F(MenuTest, RenderedLineIsInvertedAndOfItsWidth) {
    put_screen_block(0, 0, menu_state.line_blocks[ML_BLANK]);
    EXPECT_EQ(count(0, 0, 639, 15, foreground_color), 640 * 16);
    // Colour 4 marks the pixels that the menu line does not touch; the last check counts them.
    fill_rect(0, 0, 639, 15, 4);
    show_menu_line(menu_state.line_blocks[ML_YES_NO]);
    const int width = static_cast<int>(std::strlen(menu_text[ML_YES_NO])) * 8 + 16;
    EXPECT_EQ(count(0, 0, 15, 15, foreground_color), 16 * 16);  // no text before column 3
    EXPECT_GT(count(16, 0, width - 1, 15, background_color), 0);  // the characters
    // The two colours together must fill the whole rectangle, so no third colour and no leftover 4
    // may show inside the line.
    EXPECT_EQ(count(0, 0, width - 1, 15, foreground_color) +
                  count(0, 0, width - 1, 15, background_color),
              width * 16);
    EXPECT_EQ(count(width, 0, 639, 15, 4), (640 - width) * 16);
}

struct SelectCase {
    const char* name;
    int line;
    const char* script;
    // Otherwise the item number, MENU_BACK, or 0 when a press on a scroll bar ends the call with
    // nothing highlighted.
    int result;                 // RAN_OUT: the call was still waiting
    std::vector<int> shown;     // highlighted items afterwards
};

// GoogleTest prints a parameter through this operator, so a failure shows the case's name instead
// of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& o, const SelectCase& c) { return o << c.name; }

class SelectMenu : public MenuTest, public ::testing::WithParamInterface<SelectCase> {};

// Each case gets a fresh fixture, so no highlight carries over from another case. The highlight is
// read after the call has ended, also when it ended by RAN_OUT. For example, a click at x = 200 on
// the main menu lies between the boundaries 176 and 248 and so gives item 4.
TEST_P(SelectMenu, ReturnsAndHighlights) {
    const SelectCase& c = GetParam();
    EXPECT_EQ(run_menu(c.line, c.script), c.result);
    EXPECT_EQ(highlighted(c.line), c.shown);
}

// Main menu boundaries: 56, 128, 176, 248, 320, 384.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectMenu,
    ::testing::Values(
        SelectCase{"RightOnFreshMenuIsFirst", ML_MAIN, "key Right\nkey Enter\n", 1, {1}},
        SelectCase{"LeftOnFreshMenuIsLast", ML_MAIN, "key Left\nkey Enter\n", 6, {6}},
        SelectCase{"RightWrapsToFirst", ML_MAIN,
                   "key Right\nkey Right\nkey Right\nkey Right\nkey Right\nkey Right\nkey "
                   "Right\nkey Enter\n",
                   1, {1}},
        SelectCase{"LeftWrapsToLast", ML_MAIN, "key Right\nkey Left\nkey Down\n", 6, {6}},
        SelectCase{"LeftStepsBack", ML_MAIN, "key Left\nkey Left\nkey Enter\n", 5, {5}},
        SelectCase{"EnterAndDownWithNothingHighlighted", ML_MAIN, "key Enter\nkey Down\n",
                   RAN_OUT, {}},
        SelectCase{"EscBacksOut", ML_MAIN, "key Right\nkey Esc\n", MENU_BACK, {1}},
        SelectCase{"UpBacksOut", ML_MAIN, "key Up\n", MENU_BACK, {}},
        SelectCase{"RightButtonBacksOut", ML_MAIN, "key Right\nclick 100 8 right\n", MENU_BACK,
                   {1}},
        SelectCase{"ClickOnItem", ML_MAIN, "click 200 8\n", 4, {4}},
        SelectCase{"DragAlongTheLine", ML_MAIN,
                   "move 150 8\npress left\nmove 200 8\nmove 300 8\nrelease left\n", 5, {5}},
        SelectCase{"ReleaseBelowTheLineReturnsNothing", ML_MAIN,
                   "move 150 8\npress left\nmove 300 8\nmove 300 100\nrelease left\n",
                   RAN_OUT, {5}},
        SelectCase{"ReleaseBelowThenEnter", ML_MAIN,
                   "move 150 8\npress left\nmove 300 8\nmove 300 100\nrelease left\nkey Enter\n",
                   5, {5}},
        SelectCase{"ClickPastLastItemOnFreshMenu", ML_MAIN, "click 500 8\n", RAN_OUT,
                   {}},
        // Leaving the line forgets the click: a key then only moves the highlight.
        SelectCase{"ClickPastLastItemThenLeaveTheLine", ML_MAIN,
                   "click 500 8\nmove 500 16\nkey Right\n", RAN_OUT, {1}},
        SelectCase{"ClickPastLastItemTakesHighlighted", ML_MAIN,
                   "key Right\nkey Right\nclick 500 8\n", 2, {2}},
        SelectCase{"BracketedLabelIsNotAnItem", ML_COLOR_ENTRY, "key Left\nkey Enter\n", 5, {5}},
        SelectCase{"ClickOnBracketedLabel", ML_HP_RES, "click 250 8\n", RAN_OUT, {}},
        SelectCase{"PressOnScrollBarEndsTheCall", ML_MAIN, "click 300 460\n", 0, {}},
        SelectCase{"PressOnScrollBarKeepsHighlighted", ML_MAIN, "key Right\nclick 625 200\n", 1,
                   {1}},
        SelectCase{"ConfirmYes", ML_YES_NO, "click 20 8\n", 1, {1}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(MenuTest, ConfirmCountsOnlyYes) {
    struct {
        const char* script;
        bool yes;
    } cases[] = {{"key Right\nkey Enter\n", true},
                 {"key Left\nkey Enter\n", false},
                 {"key Esc\n", false},
                 {"key Right\nkey Up\n", false}};
    for (const auto& c : cases) {
        script(c.script);
        EXPECT_EQ(confirm(), c.yes) << c.script;
    }
}

struct ScrollCase {
    const char* name;
    bool enabled;
    const char* key;
    int x, y;            // scroll position before
    int want_x, want_y;  // after
    bool redrawn;        // the bars were drawn again
};

std::ostream& operator<<(std::ostream& o, const ScrollCase& c) { return o << c.name; }

class ScrollKeys : public MenuTest, public ::testing::WithParamInterface<ScrollCase> {};

// A key moves the view by 128. PgDn from 2 gives 130, and from 900 it would give 1028 but stops at
// the limit of 1000. PgUp from 100 stops at 2, the top row, while the leftmost column is 0. PgUp
// from 40000 gives 39872: going up does not pull the position down to the limit.
TEST_P(ScrollKeys, MoveTheViewWithinItsLimits) {
    const ScrollCase& c = GetParam();
    menu_state.scroll_keys_enabled = c.enabled;
    image_view.scroll_limit_x = 1456;
    image_view.scroll_limit_y = 1000;
    // The position is an unsigned 16-bit value; 40000 would turn negative in a signed one.
    image_view.scroll_x = static_cast<uint16_t>(c.x);
    image_view.scroll_y = static_cast<uint16_t>(c.y);
    fill_rect(0, 454, 639, 479, 9);  // marks the horizontal bar
    fill_rect(618, 16, 639, 479, 9);  // and the vertical one
    // The Esc after the key ends the call. MENU_BACK shows that the scroll key itself neither
    // ended the menu nor chose an item.
    EXPECT_EQ(run_menu(ML_MAIN, std::string("key ") + c.key + "\nkey Esc\n"), MENU_BACK);
    EXPECT_EQ(image_view.scroll_x, c.want_x);
    EXPECT_EQ(image_view.scroll_y, c.want_y);
    // The counted areas are the two tracks, 596 by 15 and 15 by 388 pixels. Both must still be all
    // 9 for the marks to count as left, so drawing either bar again is noticed.
    const bool marks_left = count(22, 455, 617, 469, 9) == 596 * 15 &&
                            count(619, 66, 633, 453, 9) == 15 * 388;
    EXPECT_EQ(!marks_left, c.redrawn);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScrollKeys,
    ::testing::Values(ScrollCase{"PgDn", true, "PgDn", 0, 2, 0, 130, true},
                      ScrollCase{"PgDnStopsAtLimit", true, "PgDn", 0, 900, 0, 1000, true},
                      ScrollCase{"PgDnAtLimit", true, "PgDn", 0, 1000, 0, 1000, false},
                      ScrollCase{"PgUp", true, "PgUp", 0, 500, 0, 372, true},
                      ScrollCase{"PgUpStopsAtTopRow", true, "PgUp", 0, 100, 0, 2, true},
                      ScrollCase{"PgUpBeyond32767Rows", true, "PgUp", 0, 40000, 0, 39872, true},
                      ScrollCase{"Tab", true, "Tab", 0, 2, 128, 2, true},
                      ScrollCase{"TabStopsAtLimit", true, "Tab", 1400, 2, 1456, 2, true},
                      ScrollCase{"ShiftTabFrom100", true, "ShiftTab", 100, 2, 0, 2, true},
                      ScrollCase{"ShiftTab", true, "ShiftTab", 300, 2, 172, 2, true},
                      ScrollCase{"Home", true, "Home", 300, 400, 0, 2, true},
                      ScrollCase{"HomeAtTopLeft", true, "Home", 0, 2, 0, 2, false},
                      ScrollCase{"End", true, "End", 0, 2, 1456, 1000, true},
                      ScrollCase{"DisabledPgDn", false, "PgDn", 0, 2, 0, 2, false},
                      ScrollCase{"DisabledHome", false, "Home", 300, 400, 300, 400, false},
                      ScrollCase{"DisabledEnd", false, "End", 0, 2, 0, 2, false},
                      ScrollCase{"DisabledShiftTab", false, "ShiftTab", 300, 2, 300, 2, false}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The runs build on each other: each one starts from the scroll position that the one before left
// behind. The first three rely on scrolling being enabled from the fixture's start.
TEST_F(MenuTest, DraggingTheBarsScrollsOnlyWhenEnabled) {
    image_view.scroll_limit_x = 1456;
    image_view.scroll_limit_y = 1000;
    // The move to 700 goes past the right edge of the screen, and the view ends exactly at its
    // limit. The result is 0 because no item was highlighted when the press ended the call.
    EXPECT_EQ(run_menu(ML_MAIN, "move 300 460\npress left\nmove 700 460\nrelease left\n"), 0);
    EXPECT_EQ(image_view.scroll_x, 1456);
    EXPECT_EQ(run_menu(ML_MAIN, "move 625 100\npress left\nmove 625 470\nrelease left\n"), 0);
    EXPECT_EQ(image_view.scroll_y, 1000);
    EXPECT_EQ(run_menu(ML_MAIN, "move 625 300\npress left\nmove 625 0\nrelease left\n"), 0);
    EXPECT_EQ(image_view.scroll_y, 2);

    menu_state.scroll_keys_enabled = 0;
    // With scrolling enabled this drag to the left end would bring scroll_x back towards 0. The
    // press still ends the call, but the view stays where it was.
    EXPECT_EQ(run_menu(ML_MAIN, "move 300 460\npress left\nmove 22 460\nrelease left\n"), 0);
    EXPECT_EQ(image_view.scroll_x, 1456);
    EXPECT_EQ(image_view.scroll_y, 2);
}

}  // namespace
