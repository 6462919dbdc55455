// The script language, the delivery of scripted events to the program's
// polls, and the mouse and keyboard behind them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <fstream>

#include "platform/platform.h"
#include "platform/platform_state.h"
#include "support/e2e.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

// Feeds event scripts to the platform layer as text and checks what the program's key and mouse
// polls then give back. Text enters through add_script_text or, for a file, through init; events
// come out through key_waiting, key_read and mouse_read, so the tests count polls to find the
// moment an event applies. The platform is global state, so the fixtures call init before a test
// and some tests call it again midway. Commands that depend on the screen ask a UiSeam, which
// FakeUi fills in. A run that ends arrives as a ProgramExit exception: code 3 for used-up input, 4
// for a command that does not fit the screen.
class Input : public ::testing::Test {
protected:
    void SetUp() override { fresh(); }
    // Calling init again replaces the platform, so a test can also use this between rounds of a
    // loop. An ASSERT in a helper returns from the helper alone: the failure is recorded, but the
    // calling test runs on. The result of mouse_reset is not checked, because it is false when
    // no_mouse is set.
    static void fresh(bool no_mouse = false) {
        Options o;
        o.headless = true;
        o.no_mouse = no_mouse;
        ASSERT_TRUE(init(o));
        mouse_reset();
    }
    // Expects a good script; the parser's message is printed if it is refused. Tests of bad
    // scripts call add_script_text themselves.
    static void script(const std::string& text) {
        std::string error;
        ASSERT_TRUE(add_script_text(text, error)) << error;
    }
    // One key poll; the key taken, or 0.
    static uint16_t poll_key() { return key_waiting() ? key_read() : 0; }
    // buttons is a bit mask: 1 is the left button, 2 the right, 3 both held.
    struct Mouse {
        int buttons, x, y;
    };
    // One mouse poll. It applies at most one scripted mouse event, so successive calls step
    // through a click or a drag.
    static Mouse read() {
        Mouse m;
        mouse_read(m.buttons, m.x, m.y);
        return m;
    }
};

// ---- the language ----------------------------------------------------------

struct KeyCase {
    const char* line;
    // The scan code is in the high byte and the character in the low byte: 'a' is 0x1E61 and 'A'
    // is 0x1E41, the same key with another character.
    std::vector<uint16_t> codes;
    // gtest prints the parameter of a failing case through this operator; without it the case
    // would show as raw bytes.
    friend std::ostream& operator<<(std::ostream& o, const KeyCase& c) { return o << '"' << c.line << '"'; }
};

class ScriptKeys : public Input, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ScriptKeys, GiveTheirBiosCodes) {
    script(GetParam().line);
    std::vector<uint16_t> got;
    // The first poll without a key ends the loop, so the keys of a script must come on successive
    // polls. Code 0 is free to mean "no key" because the script refuses "key 0x0000".
    for (uint16_t k; (k = poll_key()) != 0;) got.push_back(k);
    EXPECT_EQ(got, GetParam().codes);
}

// The expected codes are written out as numbers, so a wrong entry in the platform's key table
// cannot hide itself. In "type  #x\r" the first blank ends the command word, the second is typed
// as 0x3920, '#' starts no comment, and the final carriage return is dropped.
INSTANTIATE_TEST_SUITE_P(
    Table, ScriptKeys,
    ::testing::Values(
        KeyCase{"key Esc", {0x011B}}, KeyCase{"key Enter", {0x1C0D}}, KeyCase{"key Up", {0x4800}},
        KeyCase{"key Down", {0x5000}}, KeyCase{"key Left", {0x4B00}}, KeyCase{"key Right", {0x4D00}},
        KeyCase{"key Home", {0x4700}}, KeyCase{"key End", {0x4F00}}, KeyCase{"key PgUp", {0x4900}},
        KeyCase{"key PgDn", {0x5100}}, KeyCase{"key Tab", {0x0F09}}, KeyCase{"key ShiftTab", {0x0F00}},
        KeyCase{"key Space", {0x3920}}, KeyCase{"key Backspace", {0x0E08}}, KeyCase{"key enter", {0x1C0D}},
        KeyCase{"key F1", {0x3B00}}, KeyCase{"key f11", {0x8500}}, KeyCase{"key CtrlZ", {0x2C1A}},
        KeyCase{"key ctrly", {0x1519}},
        KeyCase{"key a", {0x1E61}}, KeyCase{"key A", {0x1E41}}, KeyCase{"key 0", {0x0B30}},
        KeyCase{"key 1", {0x0231}}, KeyCase{"key _", {0x0C5F}}, KeyCase{"key 0x4400", {0x4400}},
        KeyCase{"key 0xff", {0x00FF}}, KeyCase{"  key Esc   # leave", {0x011B}},
        KeyCase{"type Ab.1", {0x1E41, 0x3062, 0x342E, 0x0231}},
        KeyCase{"type  #x\r", {0x3920, 0x0423, 0x2D78}},  // literal: blank, '#', 'x'
        KeyCase{"# comment\n\n   \nkey Esc\nkey Enter\n", {0x011B, 0x1C0D}},
        // Command and button names in any case, as key names.
        KeyCase{"Key Esc", {0x011B}}, KeyCase{"TYPE a.", {0x1E61, 0x342E}}));

struct BadLine {
    const char* text;
    const char* error;  // expected start of the message
    friend std::ostream& operator<<(std::ostream& o, const BadLine& c) { return o << '"' << c.text << '"'; }
};

class ScriptErrors : public Input, public ::testing::WithParamInterface<BadLine> {};

TEST_P(ScriptErrors, AreReportedWithTheirLineNumber) {
    std::string error;
    EXPECT_FALSE(add_script_text(GetParam().text, error));
    // rfind with position 0 can match only at the very start, which makes this a "starts with"
    // test; the wording after the prefix is left open here.
    EXPECT_EQ(error.rfind(GetParam().error, 0), 0u) << error;
    // A rejected text adds nothing, even its good lines.
    EXPECT_FALSE(key_waiting());
}

// Some of these lines are close to valid ones: '.' can be typed with type but is no name for key,
// "type " has a separator and nothing after it, and "menu   # Edit" has no word left once the
// comment is cut off.
INSTANTIATE_TEST_SUITE_P(
    Table, ScriptErrors,
    ::testing::Values(BadLine{"jump 1 2", "line 1: "}, BadLine{"key Enter\nkey Foo", "line 2: "},
                      BadLine{"key", "line 1: "}, BadLine{"key a b", "line 1: "},
                      BadLine{"key ab", "line 1: "}, BadLine{"key 0x0000", "line 1: "},
                      BadLine{"key 0x12345", "line 1: "}, BadLine{"key .", "line 1: "},
                      BadLine{"type", "line 1: "}, BadLine{"type ", "line 1: "},
                      BadLine{"\n\nmove 1", "line 3: "}, BadLine{"move a 2", "line 1: "},
                      BadLine{"move 1 2 3", "line 1: "}, BadLine{"move 1 999999999", "line 1: "},
                      BadLine{"press middle", "line 1: "}, BadLine{"release", "line 1: "},
                      BadLine{"click 1 2 up", "line 1: "}, BadLine{"drag 1 2 3", "line 1: "},
                      BadLine{"shot", "line 1: "}, BadLine{"idle -1", "line 1: "},
                      BadLine{"idle x", "line 1: "}, BadLine{"menu", "line 1: "},
                      BadLine{"menu   # Edit", "line 1: "}, BadLine{"wait 10", "line 1: "},
                      BadLine{"exit now", "line 1: "}, BadLine{"answer", "line 1: "},
                      BadLine{"answer maybe", "line 1: "}, BadLine{"answer yes no", "line 1: "},
                      BadLine{"choose", "line 1: "}, BadLine{"choose # a comment, no name", "line 1: "},
                      BadLine{"value", "line 1: "}, BadLine{"value 1.5", "line 1: "},
                      BadLine{"value 40000", "line 1: "}, BadLine{"expect", "line 1: "},
                      BadLine{"expect-not  # nothing", "line 1: "}));

// The message says what the command expected.
TEST_F(Input, ScriptErrorsSayWhatWasExpected) {
    // Messages are compared whole. The command is named in lower case however it was typed, so
    // "CLICK" is reported as "click". The count is checked before the values: "drag 1 2 3" fails
    // on its count, while "drag 1 2 3 y" gets as far as the fourth value and quotes the range for
    // y.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"move 1", "line 1: move: wrong number of arguments (expected 2: X Y)"},
        {"CLICK 1 2 3 4", "line 1: click: wrong number of arguments (expected 2 or 3: X Y [left|right])"},
        {"drag 1 2 3", "line 1: drag: wrong number of arguments (expected 4: X1 Y1 X2 Y2)"},
        {"key", "line 1: key: wrong number of arguments (expected 1: NAME)"},
        {"shot a.png b.png", "line 1: shot: wrong number of arguments (expected 1: FILE.png)"},
        {"move 200000 5", "line 1: move: bad coordinate '200000' (0..639)"},
        {"drag 1 2 3 y", "line 1: drag: bad coordinate 'y' (0..479)"},
        {"press middle", "line 1: press: bad button 'middle' (left or right)"},
        {"jump 1 2", "line 1: unknown command 'jump'"},
        {"menu", "line 1: menu: wrong number of arguments (expected 1 or more: WORD ...)"},
        {"Wait 3", "line 1: wait: wrong number of arguments (expected none)"},
        {"answer maybe", "line 1: answer: bad answer 'maybe' (yes or no)"},
        {"value x", "line 1: value: bad number 'x'"},
        {"expect   # a comment", "line 1: expect needs text"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(add_script_text(c.text, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

TEST(Script, ANulCharacterIsNoKeyToType) {
    std::string error;
    // The length is passed because a string built from the bare literal would end at the NUL:
    // "type a" is 6 characters, then the NUL, 'b' and the newline make 9.
    EXPECT_FALSE(add_script_text(std::string("type a\0b\n", 9), error));
    EXPECT_EQ(error.rfind("line 1: ", 0), 0u) << error;
}

// A NUL anywhere in a command is a stray character: the words must not end
// at it.
TEST(Script, ANulCharacterInAnyCommandIsAnError) {
    // The lengths count the embedded NUL: "key Enter" is 9 characters, so 10 with the NUL and 11
    // with the 'x' behind it. Too small a length would cut off the very character under test.
    const std::string lines[] = {std::string("key Enter\0", 10), std::string("key Enter\0x", 11),
                                 std::string("menu File\0 Exit", 15), std::string("click 1 2\0", 10),
                                 std::string("expect Fi\0le", 12)};
    for (const std::string& line : lines) {
        std::string error;
        EXPECT_FALSE(add_script_text(line + "\n", error)) << line;
        EXPECT_EQ(error, "line 1: a NUL character in the line") << line;
    }
    // In a comment it is as harmless as any other character.
    std::string error;
    // The first line has 6 characters and the second 12, newlines and NULs included, which gives
    // 18. The second NUL follows a real command, so a comment at the end of a line is covered too.
    EXPECT_TRUE(add_script_text(std::string("# a\0b\nidle 1 # c\0\n", 18), error)) << error;
}

// A line longer than 1 MB and a script larger than 64 MB are refused before
// any of it runs, at the line where the bound is crossed.
TEST(Script, LinesAndScriptsAreBounded) {
    const size_t MB = size_t(1) << 20;
    std::string error;
    // '#' and MB - 1 times 'x' make exactly 1 MB without the newline, the longest line accepted.
    // The refused line below has the 5 characters of "type " on top of 1 MB.
    const std::string longest = "#" + std::string(MB - 1, 'x') + "\n";
    EXPECT_TRUE(add_script_text("idle 1\n" + longest, error)) << error;
    EXPECT_FALSE(add_script_text("idle 1\ntype " + std::string(MB, 'x') + "\n", error));
    EXPECT_EQ(error, "line 2: the line is longer than 1 MB");

    // 65 536 lines of 1 KB fill 64 MB: one byte more is on line 65 537.
    const std::string kilobyte = "#" + std::string(1022, 'x') + "\n";
    std::string big;
    // Reserving the space up front keeps the 65 536 appends from copying the growing text again
    // and again.
    big.reserve(64 * MB + 2);
    for (int i = 0; i < 65536; ++i) big += kilobyte;
    EXPECT_TRUE(add_script_text(big, error)) << error;
    EXPECT_FALSE(add_script_text(big + "x", error));
    EXPECT_EQ(error, "line 65537: the script is larger than 64 MB");
}

TEST(ScriptFile, AnOverlongLineFailsInitWithItsPlace) {
    auto path = fs::temp_directory_path() / "quillora_long_script.txt";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before init reads it.
    std::ofstream(path) << "key Enter\ntype " << std::string(size_t(1) << 20, 'a') << "\n";
    Options o;
    o.headless = true;
    o.script_path = path.string();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(init(o));
    const std::string err = ::testing::internal::GetCapturedStderr();
    // For a script file the place is given as path:line, where add_script_text says "line N".
    EXPECT_EQ(err, path.string() + ":2: the line is longer than 1 MB\n");
    EXPECT_EQ(init_error_code(), 2);
    fs::remove(path);
}

TEST(ScriptFile, MalformedLineNamesFileAndLineAndFailsInit) {
    auto path = fs::temp_directory_path() / "quillora_bad_script.txt";
    std::ofstream(path) << "key Enter\n# fine\nkey Nope\n";
    Options o;
    o.headless = true;
    o.script_path = path.string();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(init(o));
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(path.string() + ":3: "), std::string::npos) << err;
    EXPECT_EQ(init_error_code(), 2);
    fs::remove(path);

    // Two ways of having no script to read: a path that does not exist, and one that exists but is
    // a folder.
    const std::string missing = "/nonexistent/script.txt", folder = fs::temp_directory_path();
    for (const std::string& unreadable : {missing, folder}) {
        o.script_path = unreadable;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(init(o)) << unreadable;
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(init_error_code(), 2) << unreadable;
    }
}

// ---- delivery ----------------------------------------------------------------

TEST_F(Input, MouseEventsApplyOnePerReadAndKeysWaitForThem) {
    // A click is three events: a move to the place, a press and a release. Each needs a mouse read
    // of its own, and the key polls in between must not skip ahead to the 'a'.
    script("click 10 20\nkey a\n");
    EXPECT_EQ(poll_key(), 0);  // the click comes first
    Mouse m = read();
    EXPECT_EQ(m.x, 10);
    EXPECT_EQ(m.y, 20);
    EXPECT_EQ(m.buttons, 0);
    EXPECT_EQ(read().buttons, 1);
    EXPECT_EQ(poll_key(), 0);
    EXPECT_EQ(read().buttons, 0);
    // The release reached a mouse read: the key waits for the next one.
    EXPECT_EQ(poll_key(), 0);
    read();
    EXPECT_EQ(poll_key(), 0x1E61);
}

TEST_F(Input, DragMovesPressesMovesReleases) {
    script("drag 1 2 30 40\n");
    // The declarators are evaluated from left to right, so a to d hold four successive reads: the
    // move to (1, 2), the press, the move to (30, 40) with the button still down, and the release.
    Mouse a = read(), b = read(), c = read(), d = read();
    EXPECT_EQ((std::vector<int>{a.x, a.y, a.buttons, b.buttons, c.x, c.y, c.buttons, d.buttons}),
              (std::vector<int>{1, 2, 0, 1, 30, 40, 1, 0}));
}

TEST_F(Input, RightButtonAndSeparatePressRelease) {
    // The first read takes the click's move. The masks then go 2, 0 for the right click, 1 for
    // left down, 3 for both, and 2 once the left button is up again.
    script("click 5 5 right\npress left\npress right\nrelease left\n");
    read();
    EXPECT_EQ(read().buttons, 2);
    EXPECT_EQ(read().buttons, 0);
    EXPECT_EQ(read().buttons, 1);
    EXPECT_EQ(read().buttons, 3);
    EXPECT_EQ(read().buttons, 2);
}

TEST_F(Input, MouseEventWaitingForKeyPollsAppliesOnThe64th) {
    // One count on each side of the bound: after 63 key polls the first move is still pending,
    // after 64 it has been applied.
    for (int polls : {63, 64}) {
        // Without a new platform the second round would begin with the "move 7 7" left over from
        // the first.
        fresh();
        script("move 5 5\nmove 7 7\n");
        for (int i = 0; i < polls; ++i) EXPECT_FALSE(key_waiting());
        // If the first move applied on its own, this read takes the second.
        EXPECT_EQ(read().x, polls == 64 ? 7 : 5) << polls;
    }
}

TEST_F(Input, KeyWaitingForMouseReadsIsTypedAheadOnThe64th) {
    script("key a\n");
    for (int i = 0; i < 63; ++i) read();
    // key_read looks only at the buffer. key_waiting would be a key poll and would itself deliver
    // the 'a', spoiling the count.
    EXPECT_EQ(key_read(), 0);  // not in the buffer yet
    read();
    EXPECT_EQ(key_read(), 0x1E61);
}

// A key delivered at a key poll makes the next event wait for another key
// poll; when the program only reads the mouse from then on, that event too
// applies at the 64th read, not after a second 64.
TEST_F(Input, AnEventWaitingBehindADeliveredKeyAppliesOnThe64th) {
    script("key a\nkey b\n");
    EXPECT_EQ(poll_key(), 0x1E61);
    for (int i = 0; i < 63; ++i) read();
    EXPECT_EQ(key_read(), 0);
    read();
    EXPECT_EQ(key_read(), 0x3062);
}

TEST_F(Input, FlushDiscardsOnlyKeysAlreadyInTheBuffer) {
    script("key a\nkey b\nkey c\n");
    flush_key_buffer();  // nothing delivered yet: nothing lost
    // This poll brings 'a' into the buffer and leaves it there, so the next flush has something to
    // discard.
    EXPECT_TRUE(key_waiting());
    flush_key_buffer();  // 'a' was in the buffer
    EXPECT_EQ(poll_key(), 0x3062);
    EXPECT_EQ(poll_key(), 0x2E63);
}

TEST_F(Input, TypedAheadKeyCanBeFlushed) {
    script("key a\nkey b\n");
    // The 64th read types 'a' ahead, while 'b' is still in the script. The flush therefore loses
    // 'a', and the next key poll delivers 'b'.
    for (int i = 0; i < 64; ++i) read();
    flush_key_buffer();
    EXPECT_EQ(poll_key(), 0x3062);
}

TEST_F(Input, IdleTakesItsPolls) {
    // Key polls and mouse reads both use up the idle count: here a key poll, a read and a key
    // poll, after which the fourth poll delivers the key.
    script("idle 3\nkey a\n");
    EXPECT_FALSE(key_waiting());
    read();
    EXPECT_FALSE(key_waiting());
    EXPECT_EQ(poll_key(), 0x1E61);
}

// ---- commands that depend on what the program shows --------------------------

// A stand-in for the user interface behind the seam: what it shows is set by
// the test, and the keys for choice n are n times 'a' and Enter.
struct FakeUi {
    UiWait waiting = UiWait::NONE;
    UiShown shown;
    // The seam's lambdas capture nothing, so what they report has to be reachable without an
    // object: one static instance, shared by the tests of a process.
    static FakeUi& now() {
        static FakeUi ui;
        return ui;
    }
    static void install() {
        // Clears what an earlier test or table row left on the pretended screen.
        now() = FakeUi{};
        UiSeam seam;
        seam.waiting = [] { return now().waiting; };
        // waiting is copied over the one inside shown, so a test sets FakeUi's own field and the
        // two answers of the seam cannot disagree.
        seam.describe = [](UiShown& s) {
            s = now().shown;
            s.waiting = now().waiting;
        };
        // Choices count from 1: the second item gives 'a', 'a', Enter. The length of the key run
        // thus tells a test which item was picked.
        seam.keys_to = [](int choice) {
            std::vector<uint16_t> keys(size_t(choice), uint16_t(0x1E61));
            keys.push_back(0x1C0D);
            return keys;
        };
        set_ui_seam(seam);
    }
};

class Shown : public Input {
protected:
    // The order matters: init in the base SetUp leaves a platform without a seam, so the fake has
    // to be installed after it.
    void SetUp() override {
        Input::SetUp();
        FakeUi::install();
    }
    static FakeUi& ui() { return FakeUi::now(); }
    // Key polls until a key comes (at most limit); the keys taken.
    static std::vector<uint16_t> keys(int count) {
        std::vector<uint16_t> got;
        // The limit of 1000 polls keeps a script that sends nothing from hanging the test; the
        // result is then shorter than count.
        for (int i = 0; i < 1000 && int(got.size()) < count; ++i)
            if (uint16_t k = poll_key()) got.push_back(k);
        return got;
    }
    // The exit code and message of a run the script ended.
    static std::pair<int, std::string> ended(const std::function<void()>& polls) {
        ::testing::internal::CaptureStderr();
        // Stays -1 if the polls return without ending the run, so that case cannot pass for an
        // exit code.
        int code = -1;
        try {
            polls();
        } catch (const ProgramExit& e) {
            code = e.code;
        }
        // Reached with or without an exit, so the capture is always closed before a later call
        // starts another.
        return {code, ::testing::internal::GetCapturedStderr()};
    }
};

TEST_F(Shown, WaitTakesPollsUntilTheProgramWaitsForTheUser) {
    script("wait\nkey a\n");
    // 5000 polls are well past the 1000 empty ones that end a run whose script is used up: a
    // pending wait does not count as used-up input.
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(poll_key(), 0);  // an operation's Esc polls
    read();
    ui().waiting = UiWait::SLIDER;
    EXPECT_EQ(poll_key(), 0x1E61);  // the same poll goes on to the key
}

TEST_F(Shown, MenuWordsBecomeTheKeysOfTheirItemsOnceTheProgramWaits) {
    ui().shown.menu_items = {"Load", "Save", "Print", "Exit"};
    // Items are matched without regard to case: "save" is the second item, so two 'a' and Enter,
    // and "EXIT" the fourth, so four 'a' and Enter.
    script("menu save EXIT\n");
    EXPECT_EQ(poll_key(), 0);  // working: nothing is sent
    ui().waiting = UiWait::MENU;
    EXPECT_EQ(keys(3), (std::vector<uint16_t>{0x1E61, 0x1E61, 0x1C0D}));
    ui().waiting = UiWait::NONE;  // Save works; the next word waits for it
    EXPECT_EQ(keys(1), std::vector<uint16_t>{});
    ui().waiting = UiWait::MENU;
    EXPECT_EQ(keys(5), (std::vector<uint16_t>{0x1E61, 0x1E61, 0x1E61, 0x1E61, 0x1C0D}));
}

TEST_F(Shown, AFirstWordNotShownBacksOutWithEscUntilTheMainMenu) {
    ui().waiting = UiWait::MENU;
    ui().shown.menu_items = {"Sharpen", "Blur"};
    script("menu Status\n");
    // "Status" is not among the items and this is not the top menu, so Esc is sent. The keys for
    // the item follow once a menu that has it is shown.
    EXPECT_EQ(keys(1), std::vector<uint16_t>{0x011B});
    ui().shown.menu_items = {"File", "Display", "Status"};
    ui().shown.top_menu = true;
    EXPECT_EQ(keys(4), (std::vector<uint16_t>{0x1E61, 0x1E61, 0x1E61, 0x1C0D}));
}

TEST_F(Shown, CommandsThatDoNotFitWhatIsShownEndTheRunWithCode4) {
    using Items = std::vector<std::string>;
    const Items main_items{"File", "Edit"};
    // Each row sets up a screen the command cannot work with and gives the full message, which
    // names the script line, the command and what was shown instead. "exit" looks for the File
    // item first, so its failure names 'File' although the script does not. The expect rows fail
    // even with UiWait::NONE: they do not wait for the program.
    const struct {
        const char* script;
        UiWait waiting;
        Items items;
        bool top;
        const char* message;
    } cases[] = {
        {"menu Foo", UiWait::MENU, main_items, true,
         "script line 1: menu: no item 'Foo' on the menu line (items: File, Edit)\n"},
        {"menu Edit Foo", UiWait::MENU, main_items, true,
         "script line 1: menu: no item 'Foo' on the menu line (items: File, Edit)\n"},
        // A message waits for a key: the failure quotes it.
        {"\n\nmenu Foo", UiWait::ANY_KEY, {}, true,
         "script line 3: menu: no item 'Foo' on the menu line; the screen shows \"Working...\"\n"},
        {"menu Foo", UiWait::DRAG, {}, true,
         "script line 1: menu: no item 'Foo' on the menu line (none waits for a choice)\n"},
        // A loop that Esc never leaves: the run ends rather than hang.
        {"menu Foo", UiWait::MENU, {"Ok"}, false,
         "script line 1: menu: no item 'Foo' on the menu line (items: Ok)\n"},
        {"exit", UiWait::MENU, {"Load", "Save"}, true,
         "script line 1: exit: no item 'File' on the menu line (items: Load, Save)\n"},
        {"answer yes", UiWait::MENU, main_items, true,
         "script line 1: answer: no Yes/No question shown (menu line: 'File  Edit')\n"},
        {"choose A.PCX", UiWait::CHOOSER, {}, false,
         "script line 1: choose: no file 'A.PCX' in the list (files: B.PCX, C.PCX)\n"},
        {"choose A.PCX", UiWait::SLIDER, {}, false,
         "script line 1: choose: no file list shown (menu line: 'File  Edit')\n"},
        {"value 3", UiWait::SLIDER, {}, false,
         "script line 1: value: 3 is not a step of the slider (steps: 37, 43, 50)\n"},
        {"value 3", UiWait::MENU, main_items, false,
         "script line 1: value: no slider shown (menu line: 'File  Edit')\n"},
        {"expect Saving", UiWait::NONE, {}, false,
         "script line 1: expect: 'Saving' not shown (menu line: 'File  Edit'; message lines: "
         "'Working...', '')\n"},
        {"expect-not Work", UiWait::NONE, {}, false,
         "script line 1: expect-not: 'Work' shown (menu line: 'File  Edit'; message lines: "
         "'Working...', '')\n"},
    };
    for (const auto& c : cases) {
        // A failed row can leave its command pending, so each row gets a new platform and, since
        // that drops the seam, a new fake.
        fresh();
        FakeUi::install();
        ui().waiting = c.waiting;
        ui().shown.menu_items = c.items;
        ui().shown.top_menu = c.top;
        ui().shown.menu_line = "File  Edit";
        ui().shown.message_lines[0] = "Working...";
        ui().shown.list_names = {"B.PCX", "C.PCX"};
        ui().shown.slider_steps = {37, 43, 50};
        script(c.script);
        int escapes = 0;
        // escapes is captured by reference, so the count survives the exception that ends the
        // loop. 1000 polls leave ample room for the 32 Esc keys and the failure after them.
        const auto [code, message] = ended([&] {
            for (int i = 0; i < 1000; ++i) escapes += poll_key() == 0x011B;
        });
        EXPECT_EQ(code, 4) << c.script;
        EXPECT_EQ(message, c.message) << c.script;
        // Only a first menu word off the main menu backs out, 32 times at most.
        const bool backs_out = std::string(c.script).rfind("menu", 0) == 0 && !c.top;
        EXPECT_EQ(escapes, backs_out ? 32 : 0) << c.script;
    }
}

TEST_F(Shown, ExpectHoldsForAPartOfTheMenuLineOrAMessageLine) {
    ui().shown.menu_line = "Sharpen  Blur";
    ui().shown.message_lines[1] = "Press any key to continue";
    // The text is compared as it stands: "n  B" spans the two blanks between the menu items, and
    // "expect-not press" holds because the screen says "Press" with a capital. The three checks
    // take no poll of their own, so the first poll already returns the 'a'.
    script("expect n  B\nexpect any key\nexpect-not press\nkey a\n");
    EXPECT_EQ(poll_key(), 0x1E61);
}

TEST_F(Shown, WithoutTheSeamTheCommandsEndTheRun) {
    fresh();  // a platform no interface has told anything
    script("\nwait\n");
    const auto [code, message] = ended([] { poll_key(); });
    EXPECT_EQ(code, 4);
    EXPECT_EQ(message, "script line 2: wait: the program does not say what it shows\n");
}

class Shots : public Input {
protected:
    // One folder per test: the tests run as parallel processes.
    fs::path dir = fs::temp_directory_path() /
                   (std::string("quillora_shots_") +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        Input::SetUp();
        // A run that broke off may have left its pictures behind; an old s.png would upset the
        // check that none exists yet.
        fs::remove_all(dir);
        fs::create_directories(dir);
        set_graphics_mode();
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(Shots, TakenWhenTheProgramComesBackToPoll) {
    script("key a\nshot " + (dir / "s.png").string() + "\n");
    EXPECT_EQ(poll_key(), 0x1E61);
    // The same corner is painted in colours 3, 4 and 5 at successive moments, so the colour found
    // in the picture tells when it was taken. 4 means at the key poll, neither at the mouse read
    // before it nor later.
    fill_rect(0, 0, 10, 10, 3);
    read();  // still acting on the key (a loop reading the mouse next)
    EXPECT_FALSE(fs::exists(dir / "s.png"));
    fill_rect(0, 0, 10, 10, 4);
    EXPECT_FALSE(key_waiting());  // back at a key poll: the picture is taken
    fill_rect(0, 0, 10, 10, 5);
    e2e::Shot shot;
    ASSERT_TRUE(e2e::read_shot(dir / "s.png", shot));
    EXPECT_EQ(shot.at(0, 0), 4);
}

TEST_F(Shots, AtTheStartTakenAtTheFirstPoll) {
    script("shot " + (dir / "first.png").string() + "\nkey a\n");
    EXPECT_EQ(poll_key(), 0x1E61);  // the same poll goes on to the key
    EXPECT_TRUE(fs::exists(dir / "first.png"));
}

TEST_F(Input, ExhaustedInputEndsTheRunAfter1000EmptyPolls) {
    script("key a\n");
    EXPECT_EQ(poll_key(), 0x1E61);
    // Counting starts when the script is used up; both kinds of poll count.
    for (int i = 0; i < 999; ++i) {
        if (i % 2) read();
        else key_waiting();
    }
    // Caught by hand rather than with EXPECT_THROW, because the exit code is checked too.
    try {
        read();
        FAIL() << "no end after 1000 empty polls";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.code, 3);
    }
    // One poll took the key and 1000 were empty. key_read adds nothing, or poll_key would have
    // counted twice.
    EXPECT_EQ(poll_count(), 1u + 1000);
}

TEST_F(Input, AWaitingKeyIsNotAnEmptyPoll) {
    // Stops 10 short of the limit. Were these polls still counted after the key, the run would end
    // at the 10th poll of the last loop instead of surviving 999.
    for (int i = 0; i < 990; ++i) key_waiting();
    script("key a\n");
    EXPECT_TRUE(key_waiting());
    for (int i = 0; i < 998; ++i) EXPECT_TRUE(key_waiting());  // the key sits there
    key_read();
    for (int i = 0; i < 999; ++i) key_waiting();
    EXPECT_THROW(key_waiting(), ProgramExit);
}

TEST_F(Input, KeyBufferHoldsSixteen) {
    std::string text;
    for (int i = 0; i < 20; ++i) text += "key a\n";
    script(text);
    // At 64 reads for each key typed ahead, 1280 reads are enough for all 20. The buffer keeps 16
    // and the other 4 are lost.
    for (int i = 0; i < 20 * 64; ++i) read();  // all typed ahead, unread
    int n = 0;
    while (key_read()) ++n;
    EXPECT_EQ(n, 16);
}

TEST_F(Input, InitAgainGivesAFreshPlatform) {
    set_graphics_mode();
    set_pixel(1, 1, 5);
    set_palette(2, 9, 9, 9);
    set_origin(50, 50);
    script("key a\nkey b\nmove 3 3\n");
    // Moves 'a' into the key buffer while 'b' and the move stay in the script, so init has
    // leftovers in both places to clear.
    key_waiting();
    mouse_set_limits_x(100, 200);
    uint16_t h = xms_allocate(100);
    xms_write(h, 0, reinterpret_cast<const uint8_t*>("x"), 1);

    // init is called directly, not through fresh, whose mouse_reset would centre the pointer and
    // hide its starting place at (0, 0).
    Options o;
    o.headless = true;
    ASSERT_TRUE(init(o));
    EXPECT_EQ(get_pixel(1, 1), 0);
    uint8_t r, g, b;
    get_palette(2, r, g, b);
    // The three values are unsigned, so their sum is 0 only if each of them is.
    EXPECT_EQ(r + g + b, 0);
    EXPECT_EQ(key_read(), 0);
    EXPECT_EQ(poll_count(), 0u);
    EXPECT_FALSE(key_waiting());  // the old script is gone
    Mouse m = read();
    EXPECT_EQ(m.x, 0);
    EXPECT_EQ(m.y, 0);
    // 639 lies beyond the old upper limit of 200, so the pointer can get there only if the limits
    // were dropped.
    mouse_set_position(639, 479);  // limits are the whole screen again
    EXPECT_EQ(read().x, 639);
    // The old handle must be unknown now, and the next line can get the whole default memory only
    // if the old block no longer takes up a part of it.
    EXPECT_FALSE(xms_free(h));
    EXPECT_NE(xms_allocate(DEFAULT_MEMORY_KB), XMS_NO_HANDLE);
    line(0, 0, 0, 0, 7);  // the origin is back at (0, 0)
    EXPECT_EQ(get_pixel(0, 0), 7);
}

// ---- mouse -------------------------------------------------------------------

TEST_F(Input, ResetCentresThePointer) {
    EXPECT_TRUE(mouse_reset());
    Mouse m = read();
    EXPECT_EQ(m.x, 320);
    EXPECT_EQ(m.y, 240);
    EXPECT_EQ(m.buttons, 0);
}

struct LimitCase {
    int x_min, x_max, y_min, y_max;  // as passed, maybe reversed
    // The target is used twice, for a scripted move and for mouse_set_position, which have to
    // clamp alike.
    int move_x, move_y;
    int want_x, want_y;
    friend std::ostream& operator<<(std::ostream& o, const LimitCase& c) {
        return o << "x " << c.x_min << ".." << c.x_max << " y " << c.y_min << ".." << c.y_max << " move "
                 << c.move_x << "," << c.move_y;
    }
};

class MouseLimits : public Input, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(MouseLimits, ClampThePointer) {
    const LimitCase& c = GetParam();
    mouse_set_limits_x(c.x_min, c.x_max);
    mouse_set_limits_y(c.y_min, c.y_max);
    // Places somewhat off the screen, such as 700 or -5, are accepted by the script and clamped on
    // delivery; a far larger number such as 200000 is refused as a bad coordinate.
    script("move " + std::to_string(c.move_x) + " " + std::to_string(c.move_y) + "\n");
    Mouse m = read();
    EXPECT_EQ(m.x, c.want_x);
    EXPECT_EQ(m.y, c.want_y);
    mouse_set_position(c.move_x, c.move_y);
    m = read();
    EXPECT_EQ(m.x, c.want_x);
    EXPECT_EQ(m.y, c.want_y);
}

// Reversed limits are put in order, so 421 and 166 mean 166..421 and a move to 999 stops at 421.
// Limits beyond the screen are cut to it: with -50..5000, a move to (-9, 9999) ends at (0, 479).
INSTANTIATE_TEST_SUITE_P(Table, MouseLimits,
                         ::testing::Values(LimitCase{0, 639, 0, 479, 700, -5, 639, 0},
                                           LimitCase{100, 200, 50, 60, 0, 0, 100, 50},
                                           LimitCase{100, 200, 50, 60, 150, 55, 150, 55},
                                           LimitCase{200, 100, 421, 166, 999, 999, 200, 421},
                                           LimitCase{200, 100, 421, 166, 0, 0, 100, 166},
                                           LimitCase{-50, 5000, -50, 5000, -9, 9999, 0, 479}));

TEST_F(Input, NarrowingTheLimitsPullsThePointerIn) {
    mouse_set_position(10, 10);
    // Setting the limits moves the pointer at once, with no mouse event: x goes from 10 to 300,
    // the nearest place allowed. The y limits are passed in reverse and still mean 300..400.
    mouse_set_limits_x(300, 400);
    mouse_set_limits_y(400, 300);
    Mouse m = read();
    EXPECT_EQ(m.x, 300);
    EXPECT_EQ(m.y, 300);
}

TEST_F(Input, WithoutAMouseReadsReportNothing) {
    fresh(/*no_mouse=*/true);
    EXPECT_FALSE(mouse_reset());
    script("click 10 10\nkey a\n");
    // The move, press and release are used up by these reads although nothing of them is reported;
    // otherwise the click would block the key behind it. The fourth read below lets the key
    // through at the next key poll.
    Mouse a = read(), b = read(), c = read();
    EXPECT_EQ(a.buttons + b.buttons + c.buttons, 0);
    EXPECT_EQ(c.x, 0);
    EXPECT_EQ(c.y, 0);
    read();
    EXPECT_EQ(poll_key(), 0x1E61);  // keys still come through
}

}  // namespace

// A streak of empty key polls sleeps only when nothing else happened: a
// fast operation polling Esc once per row keeps its speed in a window.
TEST(KeyStreak, SleepsOnlyWhenNoImageRowMoved) {
    // A streak counts as waiting if it took 0 or 1 ms and moved no rows. Reaching 2 ms is enough
    // to rule it out, and so is a single move, however short the time.
    struct Case {
        uint64_t elapsed_ms, moves;
        bool waiting;
    } cases[] = {{0, 0, true}, {1, 0, true}, {2, 0, false}, {0, 1, false}, {1, 512, false}};
    for (const Case& c : cases)
        EXPECT_EQ(platform::detail::key_streak_is_waiting(c.elapsed_ms, c.moves), c.waiting)
            << c.elapsed_ms << " ms, " << c.moves << " moves";
}
