// The display palette: its two built-in settings and the Options > Color
// command driven by keys.
#include <gtest/gtest.h>

#include <string>

#include "display/palette.h"
#include "display/screen_fixture.h"

namespace {

// Levels are compared as plain ints, so one equality check covers all three components and a
// failure prints readable numbers.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
void PrintTo(const Rgb& c, std::ostream* os) { *os << "(" << c.r << "," << c.g << "," << c.b << ")"; }

// The program's own copy of the entry, unpacked with red in the low byte, then green, then blue.
// Comparing it with shown() tells whether copy and display agree.
Rgb kept(int i) {
    PaletteColour c = display_palette[i];
    return {int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)};
}
Rgb shown(int i) {
    uint8_t r, g, b;
    platform::get_palette(i, r, g, b);
    return {r, g, b};
}

using fixture::item;
std::string rights(int n) { return fixture::repeat_key("Right", n); }
const std::string BACK = "key Esc\n";

class Palette : public ScreenFixture {};

TEST_F(Palette, DefaultIsAGrayRampAndPseudoThenDefaultRestoresIt) {
    apply_pseudo_palette();
    EXPECT_EQ(shown(6), (Rgb{42, 21, 0}));
    EXPECT_EQ(shown(15), (Rgb{0, 0, 0}));
    // Items 1 to 16 open the single entries, so 17 and 18 act on the palette as a whole. Item 17
    // comes last and must leave the gray ramp.
    script(item(18) + item(17) + BACK);
    color_command();
    for (int i = 0; i < 16; ++i) {
        // Entry 0 is the brightest: 60 for entry 0, 40 for entry 5, 0 for entry 15.
        const int level = 60 - 4 * i;
        EXPECT_EQ(shown(i), (Rgb{level, level, level})) << i;
        EXPECT_EQ(kept(i), shown(i)) << i;
    }
}

TEST_F(Palette, BlankMakesEveryEntryBlack) {
    blank_palette();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(shown(i), (Rgb{0, 0, 0})) << i;
}

struct EntryCase {
    const char* name;
    int entry;
    Rgb before;
    std::string keys;  // after choosing the entry, up to leaving its menu
    Rgb after;
};
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

// Palette already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class EditEntry : public Palette, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(EditEntry, ChangesOnlyWhatWasChosen) {
    const EntryCase& c = GetParam();
    set_palette_entry(c.entry, palette_colour(c.before.r, c.before.g, c.before.b));
    Rgb others[16];
    // Taken after the starting colour is set, so later differences come from the command alone.
    for (int i = 0; i < 16; ++i) others[i] = shown(i);
    // Menu items count from 1, hence entry + 1. The case's keys end by leaving the entry's menu,
    // and the final BACK leaves the color menu.
    script(item(c.entry + 1) + c.keys + BACK);
    color_command();
    EXPECT_EQ(kept(c.entry), c.after);
    EXPECT_EQ(shown(c.entry), c.after);
    // Nothing else moved.
    for (int i = 0; i < 16; ++i)
        if (i != c.entry) {
            EXPECT_EQ(shown(i), others[i]) << i;
        }
}

// Items 1 to 3 edit one component, item 4 all three together, item 5 restores the ramp level. The
// gray slider starts at the red level: 10 plus one step gives 11 for all three. In two_choices the
// entry menu stays open between the edits, so 32 becomes 31 in red and 33 in blue.
INSTANTIATE_TEST_SUITE_P(
    Components, EditEntry,
    ::testing::Values(
        // The slider starts at the current level: 60 + 3 steps = 63.
        EntryCase{"red", 0, {60, 60, 60}, item(1) + rights(3) + "key Enter\n" + BACK, {63, 60, 60}},
        EntryCase{"green", 2, {52, 52, 52}, item(2) + "key Left\nkey Enter\n" + BACK, {52, 51, 52}},
        EntryCase{"blue", 15, {0, 0, 0}, item(3) + rights(5) + "key Enter\n" + BACK, {0, 0, 5}},
        EntryCase{"esc_in_slider_keeps", 1, {1, 2, 3}, item(1) + rights(4) + "key Esc\n" + BACK,
                  {1, 2, 3}},
        // Accepting the red level unchanged does not turn a colour gray.
        EntryCase{"gray_unchanged", 9, {10, 20, 30}, item(4) + "key Enter\n" + BACK, {10, 20, 30}},
        EntryCase{"gray_moved", 9, {10, 20, 30}, item(4) + rights(1) + "key Enter\n" + BACK,
                  {11, 11, 11}},
        EntryCase{"default", 5, {1, 2, 3}, item(5) + BACK, {40, 40, 40}},
        EntryCase{"two_choices", 7, {32, 32, 32},
                  item(1) + "key Left\nkey Enter\n" + item(3) + "key Right\nkey Enter\n" + BACK,
                  {31, 32, 33}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Nothing is edited here, yet the command must bring the display back to the kept colour.
TEST_F(Palette, LeavingTheEntryMenuStillSetsTheEntry) {
    set_palette_entry(3, palette_colour(7, 8, 9));
    platform::set_palette(3, 50, 50, 50);  // the display disagrees with the kept copy
    script(item(4) + BACK + BACK);
    color_command();
    EXPECT_EQ(shown(3), (Rgb{7, 8, 9}));
}

}  // namespace
