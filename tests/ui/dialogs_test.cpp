// Number formats, the value slider and the message lines.
#include <cstring>

#include "ui/dialogs.h"
#include "ui/messages.h"
#include "ui_fixture.h"

namespace {

// Checks how numbers are turned into text, and how the value slider answers keys and drags, draws
// itself and clears up. The current number format is global state shared by both: a test sets
// number_format, calls set_number_format() to put it into effect, and puts format 1 back at the
// end. Slider cases queue a script and call ask_value through run(), which reports STILL_OPEN when
// the script ends before an answer.
constexpr int STILL_OPEN = -9999;  // the call was still waiting when input ran out

struct FormatCase {
    int format, value;
    const char* text;
};

// Formats 1, 2 and 4 fill eight places from the right. Hexadecimal shows 16 bits, so -1 is FFFF;
// binary keeps the low eight, so 181h gives 10000001. Format 4 shows sixteenths as a percentage
// cut toward zero: 7 / 16 is 43.75 and gives 43%, -6 / 16 is -37.5 and gives -37%. Formats 6 and 7
// put three places in brackets.
TEST(NumberFormat, FormatsValues) {
    const FormatCase cases[] = {
        {1, 5, "       5"},     {1, -3, "      -3"},    {1, 1234, "    1234"},
        {2, 255, "      FF"},   {2, 0xABC, "     ABC"}, {2, -1, "    FFFF"},
        {3, 5, "00000101"},     {3, 255, "11111111"},   {3, 0, "00000000"},
        {3, 0x181, "10000001"}, {4, 6, "      37%"},    {4, 7, "      43%"},
        {4, 8, "      50%"},    {4, 9, "      56%"},    {4, 10, "      62%"},
        {4, 11, "      68%"},   {4, 12, "      75%"},   {4, 13, "      81%"},
        {4, 14, "      87%"},   {4, 15, "      93%"},   {4, 16, "     100%"},
        {4, -6, "     -37%"},   {6, 7, "[  7]"},        {6, 255, "[255]"},
        {7, 255, "[ FF]"},      {7, 10, "[  A]"},
    };
    for (const auto& c : cases) {
        number_format = static_cast<uint8_t>(c.format);
        set_number_format();
        // Leaves its text in the shared message_buffer, so the check must come before another call
        // overwrites it.
        format_number(c.value);
        EXPECT_STREQ(message_buffer, c.text) << "format " << c.format << " value " << c.value;
    }
    // Later tests share this global and count on decimal.
    number_format = 1;
    set_number_format();
}

TEST(NumberFormat, UnknownFormatKeepsTheCurrentOne) {
    for (int unknown : {0, 5, 8, 200}) {
        // Hexadecimal is put into effect first because 255 then reads FF, which a silent fall back
        // to decimal would not give.
        number_format = 2;
        set_number_format();
        number_format = static_cast<uint8_t>(unknown);
        set_number_format();
        format_number(255);
        EXPECT_STREQ(message_buffer, "      FF") << unknown;
    }
    number_format = 1;
    set_number_format();
}

class SliderTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        number_format = 1;
        set_number_format();
    }
    // Tab changes the format during a run, so it is put back even for cases that did not set it
    // themselves.
    void TearDown() override {
        number_format = 1;
        set_number_format();
    }
    // The arguments are narrowed to 16 bits, so cases must stay within -32768 to 32767. STILL_OPEN
    // lies far below the ranges used here, some of which include negative values.
    int run(int value, int minimum, int maximum, const std::string& text) {
        script(text);
        try {
            return ask_value(static_cast<int16_t>(value), static_cast<int16_t>(minimum),
                             static_cast<int16_t>(maximum));
        } catch (const platform::ProgramExit& e) {
            EXPECT_EQ(e.code, 3);
            return STILL_OPEN;
        }
    }
};

struct SliderCase {
    const char* name;
    // value is where the slider starts and also what Esc has to give back, whatever was moved
    // before.
    int value, minimum, maximum;
    const char* script;
    int result;
};

std::ostream& operator<<(std::ostream& o, const SliderCase& c) { return o << c.name; }

class Slider : public SliderTest, public ::testing::WithParamInterface<SliderCase> {};

// A drag moves the thumb as far as the pointer. From 319, where the offset is 127, a move to 332
// adds 13 and gives offset 140. Pointer positions beyond the track stop at its ends. With
// -100..100 a start of 0 also sits at offset 127, and a move to 447 gives 255, the maximum. An
// empty range returns the value without reading input, even 7 for 5..5.
TEST_P(Slider, ReturnsTheChosenValue) {
    const SliderCase& c = GetParam();
    EXPECT_EQ(run(c.value, c.minimum, c.maximum, c.script), c.result);
}

// With 10 of 0..20 the thumb's left edge is at 192 + 127 = 319.
INSTANTIATE_TEST_SUITE_P(
    Cases, Slider,
    ::testing::Values(
        SliderCase{"Right", 10, 0, 255, "key Right\nkey Right\nkey Enter\n", 12},
        SliderCase{"Left", 10, 0, 255, "key Left\nkey Enter\n", 9},
        SliderCase{"RightAtMaximum", 255, 0, 255, "key Right\nkey Enter\n", 255},
        SliderCase{"LeftAtMinimum", 6, 6, 16, "key Left\nkey Enter\n", 6},
        SliderCase{"EscAfterKeys", 10, 0, 255, "key Right\nkey Right\nkey Esc\n", 10},
        SliderCase{"EscAfterDrag", 10, 0, 20,
                   "move 319 55\npress left\nmove 192 55\nrelease left\nkey Esc\n", 10},
        SliderCase{"RightButtonAccepts", 10, 0, 255, "key Right\nclick 300 300 right\n", 11},
        SliderCase{"DragFullyLeft", 10, 0, 20,
                   "move 319 55\npress left\nmove 100 55\nrelease left\nkey Enter\n", 0},
        SliderCase{"DragFullyRight", 10, 0, 20,
                   "move 319 55\npress left\nmove 600 55\nrelease left\nkey Enter\n", 20},
        // Offsets truncate: 140 / 255 x 20 = 10.98, 141 / 255 x 20 = 11.06.
        SliderCase{"DragToOffset140", 10, 0, 20,
                   "move 319 55\npress left\nmove 332 55\nrelease left\nkey Enter\n", 10},
        SliderCase{"DragToOffset141", 10, 0, 20,
                   "move 319 55\npress left\nmove 333 55\nrelease left\nkey Enter\n", 11},
        SliderCase{"DragNegativeRange", 0, -100, 100,
                   "move 319 55\npress left\nmove 447 55\nrelease left\nkey Enter\n", 100},
        SliderCase{"NoAnswerKeepsWaiting", 10, 0, 20, "key Right\n", STILL_OPEN},
        // Nothing to choose from: the value comes back at once.
        SliderCase{"EmptyRangeReturnsAtOnce", 7, 5, 5, "", 7}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(SliderTest, TabCyclesTheNumberFormat) {
    // Binary has eight digits, too few for 300, so with that maximum Tab goes from 2 straight back
    // to 1; with 255 it goes 1, 2, 3, 1.
    struct {
        int maximum;
        int tabs;
        int format;
    } cases[] = {{255, 1, 2}, {255, 2, 3}, {255, 3, 1}, {300, 1, 2}, {300, 2, 1}};
    for (const auto& c : cases) {
        number_format = 1;
        set_number_format();
        std::string keys;
        for (int i = 0; i < c.tabs; ++i) keys += "key Tab\n";
        // The value must come back as 5: Tab changes how it is shown, not what it is.
        EXPECT_EQ(run(5, 0, c.maximum, keys + "key Enter\n"), 5);
        EXPECT_EQ(number_format, c.format) << c.maximum << " after " << c.tabs;
    }
    // Formats the slider does not cycle stay.
    number_format = 4;
    set_number_format();
    EXPECT_EQ(run(8, 6, 16, "key Tab\nkey Enter\n"), 8);
    EXPECT_EQ(number_format, 4);
}

TEST_F(SliderTest, ThumbShowsTheGrayItSelects) {
    struct {
        // The left edge is 192 + value for this range, and the gray is value / 16: 128 gives 320
        // and colour 8.
        int value, left, colour;
    } cases[] = {{0, 192, 0}, {255, 447, 15}, {128, 320, 8}};
    for (const auto& c : cases) {
        // The previous case stopped with its slider still drawn, so each one begins with a new
        // start.
        UiTest::start(false);
        EXPECT_EQ(run(c.value, 0, 255, ""), STILL_OPEN);  // the slider is still on the screen
        // The thumb is 15 x 14 pixels: a filled inside of 13 x 12, with border columns at left and
        // left + 14.
        EXPECT_EQ(count(c.left + 1, 50, c.left + 13, 61, c.colour), 13 * 12) << c.value;
        EXPECT_EQ(count(c.left, 49, c.left, 62, thumb_border_color), 14) << c.value;
        EXPECT_EQ(count(c.left + 14, 49, c.left + 14, 62, thumb_border_color), 14) << c.value;
        // The track around the thumb, and the strip's frame with its dividers.
        EXPECT_EQ(count(192, 49, 461, 62, track_color), 270 * 14 - 15 * 14) << c.value;
        EXPECT_EQ(count(191, 31, 191, 63, foreground_color), 33);
        // The dividers split the row above the track into three fields, each about 90 pixels wide.
        EXPECT_EQ(count(282, 32, 282, 47, foreground_color), 16);
        EXPECT_EQ(count(372, 32, 372, 47, foreground_color), 16);
    }
}

TEST_F(SliderTest, LeavesTheMessageAreaClear) {
    fill_rect(0, 16, 639, 64, 9);
    EXPECT_EQ(run(10, 0, 255, "key Enter\n"), 10);
    // The rectangle includes the frame, one pixel beyond the track on either side: 191 to 462 is
    // 272 columns.
    EXPECT_EQ(count(191, 31, 462, 63, background_color), 272 * 33);
    EXPECT_EQ(count(0, 16, 639, 30, 9), 640 * 15);  // only the slider's rectangle is cleared

    // Filled again because Esc behaves differently from Enter: it clears the full width of rows 16
    // to 64, not just the slider's rectangle.
    fill_rect(0, 16, 639, 64, 9);
    EXPECT_EQ(run(10, 0, 255, "key Esc\n"), 10);
    EXPECT_EQ(count(0, 16, 639, 64, background_color), 640 * 49);
}

}  // namespace
