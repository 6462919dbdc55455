// The input-script language (docs/scripting.md): one command per line,
// turned into a list of events that input.cpp delivers to the program's
// polls. The commands that depend on what the program shows (menu, answer,
// choose, value, wait, expect, exit) stay events of their own until they
// come to the front of the script while the program runs; then the user
// interface's seam says what waits, and they become the keys a user would
// press there.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <strings.h>
#include <sys/stat.h>

#include "platform/platform_state.h"

namespace platform::detail {

namespace {

struct NamedKey {
    const char* name;
    uint16_t code;
};

// Matched without case, and tried before the single characters and hexadecimal codes that
// parse_key_name() also takes.
const NamedKey NAMED_KEYS[] = {
    {"Esc", KEY_ESC},     {"Enter", KEY_ENTER}, {"Up", KEY_UP},       {"Down", KEY_DOWN},
    {"Left", KEY_LEFT},   {"Right", KEY_RIGHT}, {"Home", KEY_HOME},   {"End", KEY_END},
    {"PgUp", KEY_PGUP},   {"PgDn", KEY_PGDN},   {"Tab", KEY_TAB},     {"ShiftTab", KEY_SHIFT_TAB},
    {"Space", KEY_SPACE}, {"Backspace", KEY_BACKSPACE}, {"F1", KEY_F1},       {"F11", KEY_F11},
    {"CtrlZ", KEY_CTRL_Z}, {"CtrlY", KEY_CTRL_Y},
};

// BIOS scan codes of the US keyboard, by the character a key gives without
// and with Shift.
struct KeyRow {
    // Becomes the high byte of the key code; the character becomes the low byte. Shift changes the
    // character but not the scan code.
    uint8_t scan;
    char plain, shifted;
};

const KeyRow KEY_ROWS[] = {
    {0x02, '1', '!'}, {0x03, '2', '@'}, {0x04, '3', '#'}, {0x05, '4', '$'}, {0x06, '5', '%'},
    {0x07, '6', '^'}, {0x08, '7', '&'}, {0x09, '8', '*'}, {0x0A, '9', '('}, {0x0B, '0', ')'},
    {0x0C, '-', '_'}, {0x0D, '=', '+'}, {0x10, 'q', 'Q'}, {0x11, 'w', 'W'}, {0x12, 'e', 'E'},
    {0x13, 'r', 'R'}, {0x14, 't', 'T'}, {0x15, 'y', 'Y'}, {0x16, 'u', 'U'}, {0x17, 'i', 'I'},
    {0x18, 'o', 'O'}, {0x19, 'p', 'P'}, {0x1A, '[', '{'}, {0x1B, ']', '}'}, {0x1E, 'a', 'A'},
    {0x1F, 's', 'S'}, {0x20, 'd', 'D'}, {0x21, 'f', 'F'}, {0x22, 'g', 'G'}, {0x23, 'h', 'H'},
    {0x24, 'j', 'J'}, {0x25, 'k', 'K'}, {0x26, 'l', 'L'}, {0x27, ';', ':'}, {0x28, '\'', '"'},
    {0x29, '`', '~'}, {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'}, {0x30, 'b', 'B'}, {0x31, 'n', 'N'}, {0x32, 'm', 'M'}, {0x33, ',', '<'},
    {0x34, '.', '>'}, {0x35, '/', '?'}, {0x39, ' ', ' '},
};

// Takes the whole word or nothing: "12x" stops at the x and is refused, and so is a number too
// large for long. The caller's value is left untouched on failure, and the limits given must fit
// an int.
bool parse_int(const std::string& word, long minimum, long maximum, int& value) {
    if (word.empty()) return false;
    // strtol reports overflow through errno and does not clear it on success, so an old error
    // would otherwise look like a bad number.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(word.c_str(), &end, 10);
    if (errno || *end || v < minimum || v > maximum) return false;
    value = int(v);
    return true;
}

bool parse_key_name(const std::string& name, uint16_t& code) {
    for (const NamedKey& k : NAMED_KEYS)
        if (strcasecmp(k.name, name.c_str()) == 0) {
            code = k.code;
            return true;
        }
    // A letter, digit or underscore stands for its own key. Other characters are refused here and
    // can be sent with `type` or as a code.
    if (name.size() == 1) {
        unsigned char c = static_cast<unsigned char>(name[0]);
        if (!std::isalnum(c) && c != '_') return false;
        code = key_for_char(c);
        return true;
    }
    // One to four digits after 0x, so the result fits 16 bits. 0x1E61 is the same code that the
    // name `a` gives.
    if (name.size() >= 3 && name.size() <= 6 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
        unsigned v = 0;
        for (size_t i = 2; i < name.size(); ++i) {
            if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
            v = v * 16 + unsigned(std::isdigit(static_cast<unsigned char>(name[i]))
                                      ? name[i] - '0'
                                      : std::tolower(static_cast<unsigned char>(name[i])) - 'a' + 10);
        }
        // 0 means "no key" to the program; it cannot be typed.
        if (v == 0) return false;
        code = uint16_t(v);
        return true;
    }
    return false;
}

// The numbers are bits of a button mask, 1 for left and 2 for right; the bit is not changed when
// the word is neither.
bool parse_button(const std::string& word, int& bit) {
    if (strcasecmp(word.c_str(), "left") == 0) bit = 1;
    else if (strcasecmp(word.c_str(), "right") == 0) bit = 2;
    else return false;
    return true;
}

// The arguments each command takes, for the message about a wrong count.
struct Usage {
    const char* command;
    // Both ends are inclusive; size_t(-1) stands for no upper limit.
    size_t least, most;
    const char* arguments;
};

const Usage USAGES[] = {
    {"key", 1, 1, "1: NAME"},
    {"move", 2, 2, "2: X Y"},
    {"press", 1, 1, "1: left or right"},
    {"release", 1, 1, "1: left or right"},
    {"click", 2, 3, "2 or 3: X Y [left|right]"},
    {"drag", 4, 4, "4: X1 Y1 X2 Y2"},
    {"shot", 1, 1, "1: FILE.png"},
    {"idle", 1, 1, "1: N"},
    {"wait", 0, 0, "none"},
    {"exit", 0, 0, "none"},
    {"menu", 1, size_t(-1), "1 or more: WORD ..."},
    {"answer", 1, 1, "1: yes or no"},
    {"choose", 1, size_t(-1), "1: NAME"},
    {"value", 1, 1, "1: N"},
    {"drop", 1, 1, "1: FILE"},
    {"close", 0, 0, "none"},
};

// The comparison is exact, so the command has to be in lower case already. Null means that no
// count is known, which the caller accepts.
const Usage* usage_of(const std::string& command) {
    for (const Usage& u : USAGES)
        if (command == u.command) return &u;
    return nullptr;
}

// The cast matters for bytes above 127: where char is signed they would reach tolower as negative
// values, which it does not allow.
std::string lower(std::string word) {
    for (char& c : word) c = char(std::tolower(static_cast<unsigned char>(c)));
    return word;
}

// Bounds for parse_int(). Both this and the idle limit fit a 32-bit int, so its narrowing keeps
// the value.
constexpr long COORD_LIMIT = 100000;
constexpr long IDLE_LIMIT = 100000000;

// One line; appends its events or returns false with a message.
bool parse_line(std::string line, std::vector<ScriptEvent>& out, std::string& error) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') return true;
    line.erase(0, start);

    // `type` takes the rest of the line literally (after one blank), '#' too.
    if (line.size() > 4 && lower(line.substr(0, 4)) == "type" && (line[4] == ' ' || line[4] == '\t')) {
        std::string text = line.substr(5);
        if (text.empty()) {
            error = "type needs text";
            return false;
        }
        if (text.find('\0') != std::string::npos) {
            error = "type: a NUL character is no key";
            return false;
        }
        for (unsigned char c : text) out.push_back({EventKind::KEY, key_for_char(c)});
        return true;
    }
    // `drop` too: a path may hold blanks.
    if (line.size() > 4 && lower(line.substr(0, 4)) == "drop" && (line[4] == ' ' || line[4] == '\t')) {
        ScriptEvent e{EventKind::DROP};
        e.file = line.substr(5);
        if (e.file.empty() || e.file.find('\0') != std::string::npos) {
            error = "drop needs a file name";
            return false;
        }
        out.push_back(e);
        return true;
    }
    if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    // The words are C strings to some of the checks below: a NUL would cut
    // a word short and let `key Enter<NUL>x` pass as `key Enter`.
    if (line.find('\0') != std::string::npos) {
        error = "a NUL character in the line";
        return false;
    }

    std::istringstream words(line);
    std::string command;
    words >> command;
    // Command names, like key names, are taken in any case.
    command = lower(command);
    std::vector<std::string> args;
    for (std::string w; words >> w;) args.push_back(w);
    auto want = [&]() {
        const Usage* u = usage_of(command);
        if (!u || (args.size() >= u->least && args.size() <= u->most)) return true;
        error = command + ": wrong number of arguments (expected " + u->arguments + ")";
        return false;
    };
    // x is the argument's place: even ones are x, odd ones y.
    auto coord_at = [&](size_t place, int& v) {
        const std::string& w = args[place];
        if (parse_int(w, -COORD_LIMIT, COORD_LIMIT, v)) return true;
        error = command + ": bad coordinate '" + w + "' (" +
                (place % 2 == 0 ? "0..639" : "0..479") + ")";
        return false;
    };
    auto button = [&](const std::string& w, int& bit) {
        if (parse_button(w, bit)) return true;
        error = command + ": bad button '" + w + "' (left or right)";
        return false;
    };

    // The text to look for is the rest of the line, inner blanks kept.
    auto rest_of_line = [&]() {
        std::string text = line.substr(line.find_first_of(" \t") == std::string::npos
                                           ? line.size()
                                           : line.find_first_of(" \t"));
        const size_t first = text.find_first_not_of(" \t");
        if (first == std::string::npos) return std::string();
        return text.substr(first, text.find_last_not_of(" \t") - first + 1);
    };
    auto dynamic = [&](EventKind kind, const char* name, const std::string& text, int first = 0) {
        ScriptEvent e{kind, first};
        e.file = text;
        e.command = name;
        out.push_back(e);
    };

    int x1, y1, x2, y2, bit = 1;
    if (command == "wait") {
        if (!want()) return false;
        dynamic(EventKind::WAIT, "wait", "");
    } else if (command == "close") {
        if (!want()) return false;
        out.push_back({EventKind::CLOSE});
    } else if (command == "menu") {
        if (!want()) return false;
        for (size_t i = 0; i < args.size(); ++i)
            dynamic(EventKind::MENU, "menu", args[i], i == 0 ? 1 : 0);
    } else if (command == "exit") {
        // File > Exit > Yes from wherever the menus stand.
        if (!want()) return false;
        dynamic(EventKind::MENU, "exit", "File", 1);
        dynamic(EventKind::MENU, "exit", "Exit");
        dynamic(EventKind::ANSWER, "exit", "yes");
    } else if (command == "answer") {
        if (!want()) return false;
        const std::string word = lower(args[0]);
        if (word != "yes" && word != "no") {
            error = "answer: bad answer '" + args[0] + "' (yes or no)";
            return false;
        }
        dynamic(EventKind::ANSWER, "answer", word);
    } else if (command == "choose") {
        // The name is the rest of the line: an 8.3 name may hold blanks.
        if (!want()) return false;
        dynamic(EventKind::CHOOSE, "choose", rest_of_line());
    } else if (command == "value") {
        int n;
        if (!want()) return false;
        if (!parse_int(args[0], -32768, 32767, n)) {
            error = "value: bad number '" + args[0] + "'";
            return false;
        }
        dynamic(EventKind::VALUE, "value", args[0], n);
    } else if (command == "expect" || command == "expect-not") {
        const std::string text = rest_of_line();
        if (text.empty()) {
            error = command + " needs text";
            return false;
        }
        dynamic(command == "expect" ? EventKind::EXPECT : EventKind::EXPECT_NOT,
                command == "expect" ? "expect" : "expect-not", text);
    } else if (command == "key") {
        if (!want()) return false;
        uint16_t code;
        if (!parse_key_name(args[0], code)) {
            error = "key: unknown key '" + args[0] + "'";
            return false;
        }
        out.push_back({EventKind::KEY, code});
    } else if (command == "type") {
        error = "type needs text";
        return false;
    } else if (command == "move") {
        if (!want() || !coord_at(0, x1) || !coord_at(1, y1)) return false;
        out.push_back({EventKind::MOVE, x1, y1});
    } else if (command == "press" || command == "release") {
        if (!want() || !button(args[0], bit)) return false;
        out.push_back({command == "press" ? EventKind::PRESS : EventKind::RELEASE, bit});
    } else if (command == "click") {
        if (!want() || !coord_at(0, x1) || !coord_at(1, y1)) return false;
        if (args.size() == 3 && !button(args[2], bit)) return false;
        out.push_back({EventKind::MOVE, x1, y1});
        out.push_back({EventKind::PRESS, bit});
        out.push_back({EventKind::RELEASE, bit});
    } else if (command == "drag") {
        if (!want() || !coord_at(0, x1) || !coord_at(1, y1) || !coord_at(2, x2) ||
            !coord_at(3, y2))
            return false;
        out.push_back({EventKind::MOVE, x1, y1});
        out.push_back({EventKind::PRESS, 1});
        out.push_back({EventKind::MOVE, x2, y2});
        out.push_back({EventKind::RELEASE, 1});
    } else if (command == "shot") {
        if (!want()) return false;
        ScriptEvent e{EventKind::SHOT};
        e.file = args[0];
        out.push_back(e);
    } else if (command == "idle") {
        int n;
        if (!want()) return false;
        if (!parse_int(args[0], 0, IDLE_LIMIT, n)) {
            error = "idle: bad count '" + args[0] + "'";
            return false;
        }
        if (n > 0) out.push_back({EventKind::IDLE, n});
    } else {
        error = "unknown command '" + command + "'";
        return false;
    }
    return true;
}

}  // namespace

// A script is read whole and each character of a `type` line becomes an
// event: bounds keep a runaway file from taking the machine's memory.
constexpr size_t SCRIPT_LINE_LIMIT = size_t(1) << 20;
constexpr size_t SCRIPT_SIZE_LIMIT = size_t(64) << 20;

bool read_script_file(const std::string& path, std::string& text, std::string& error) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        error = std::strerror(errno);
        return false;
    }
    // Only an ordinary file is a script: a folder would open and read as
    // empty, a pipe could keep the run waiting before it starts.
    if (S_ISDIR(st.st_mode)) {
        error = std::strerror(EISDIR);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "not an ordinary file";
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    text.clear();
    // One byte past the limit is enough for parse_script to refuse it.
    char block[4096];
    for (size_t n; text.size() <= SCRIPT_SIZE_LIMIT &&
                   (n = std::fread(block, 1, sizeof block, file)) > 0;)
        text.append(block, n);
    const bool failed = std::ferror(file);
    const int reason = errno;
    std::fclose(file);
    if (failed) error = std::strerror(reason);
    return !failed;
}

// Scan code in the high byte, character in the low one: 'a' gives 0x1E61 and 'A' gives 0x1E41, the
// same key with and without Shift.
uint16_t key_for_char(unsigned char c) {
    // Tab has no row in the table: scan code 0x0F with character 9.
    if (c == '\t') return 0x0F09;
    for (const KeyRow& k : KEY_ROWS) {
        // Converted to char like the table's entries, so that both sides compare with the same
        // signedness.
        if (k.plain == char(c)) return uint16_t(k.scan << 8 | c);
        if (k.shifted == char(c)) return uint16_t(k.scan << 8 | c);
    }
    return c;  // no key of its own: the character alone, as an Alt-keypad entry gives
}

bool parse_script(const std::string& text, std::vector<ScriptEvent>& events, std::string& error,
                  int& error_line) {
    if (text.size() > SCRIPT_SIZE_LIMIT) {
        error_line = int(std::count(text.begin(), text.begin() + SCRIPT_SIZE_LIMIT, '\n')) + 1;
        error = "the script is larger than 64 MB";
        return false;
    }
    std::istringstream in(text);
    std::string line;
    std::vector<ScriptEvent> parsed;
    for (int number = 1; std::getline(in, line); ++number) {
        const size_t first = parsed.size();
        if (line.size() > SCRIPT_LINE_LIMIT) {
            error_line = number;
            error = "the line is longer than 1 MB";
            return false;
        }
        if (!parse_line(line, parsed, error)) {
            error_line = number;
            return false;
        }
        for (size_t i = first; i < parsed.size(); ++i) parsed[i].line = number;
    }
    events.insert(events.end(), parsed.begin(), parsed.end());
    return true;
}

// ---- the commands that depend on what the program shows ----------------

namespace {

// How many Esc keys a menu path sends at most to back out to its first word:
// far more than the menus nest, so a loop that never leaves ends the run.
constexpr int MAX_BACK_OUT = 32;

// Menu words are compared without case, with '_' and a blank taken alike.
std::string folded(const std::string& word) {
    // Script words are split at blanks, so an item of several words is written with underscores:
    // Save_As and "save as" both become "save as".
    std::string f = lower(word);
    std::replace(f.begin(), f.end(), '_', ' ');
    return f;
}

std::string joined(const std::vector<std::string>& items) {
    std::string s;
    for (const std::string& item : items) s += (s.empty() ? "" : ", ") + item;
    return s;
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Ends the run by throwing and does not return. The callers depend on that: they go on to use an
// item or iterator that is valid only when this was not called.
[[noreturn]] void script_fails(const ScriptEvent& e, const std::string& why) {
    std::fprintf(stderr, "%s: %s: %s\n", script_place(e.line).c_str(), e.command, why.c_str());
    throw ProgramExit{4};
}

// The message lines' text, without "Press any key to continue" (the line
// that only says a key is waited for).
std::string shown_message(const UiShown& shown) {
    std::string text;
    for (const std::string& line : shown.message_lines) {
        if (line.empty() || line == "Press any key to continue") continue;
        text += (text.empty() ? "" : " / ") + line;
    }
    return text;
}

UiShown shown_now(const ScriptEvent& e) {
    // The hook is supplied by the program and may be unset; without it these commands cannot be
    // carried out, so the run ends with a message.
    if (!state.ui_seam.describe) script_fails(e, "the program does not say what it shows");
    UiShown shown;
    state.ui_seam.describe(shown);
    return shown;
}

// Replaces the event at the front by the keys that make the choice.
void send_keys_for(int choice) {
    // A copy, because the pop destroys the queued event. A caller that holds a reference to the
    // front must not touch it after this function returns.
    const ScriptEvent e = state.script.front();
    state.script.pop_front();
    // Without the hook, or when it gives no keys, the event is removed and nothing takes its
    // place.
    std::vector<uint16_t> keys = state.ui_seam.keys_to ? state.ui_seam.keys_to(choice)
                                                       : std::vector<uint16_t>{};
    // Pushed in reverse, so the first key ends up at the front: for Down, Enter the Enter goes in
    // first and Down lands before it. The rest of the script follows after them.
    for (auto k = keys.rbegin(); k != keys.rend(); ++k) {
        ScriptEvent key{EventKind::KEY, *k};
        // The keys keep the line and name of the command they came from.
        key.line = e.line;
        key.command = e.command;
        state.script.push_front(key);
    }
}

// The item of the menu line that a word names, counted from 1; 0 when none.
int item_named(const UiShown& shown, const std::string& word) {
    // Both sides are folded, so case and underscores do not matter. When two items read alike, the
    // first one wins.
    const std::string want = folded(word);
    for (size_t i = 0; i < shown.menu_items.size(); ++i)
        if (folded(shown.menu_items[i]) == want) return int(i) + 1;
    return 0;
}

void run_menu_word(ScriptEvent& e, const UiShown& shown) {
    const int item = item_named(shown, e.file);
    if (item > 0) return send_keys_for(item);
    // The first word of a path is looked for on the way back to the main
    // menu: one Esc goes back one menu (or leaves any other loop).
    if (e.a == 1 && !shown.top_menu && e.b < MAX_BACK_OUT) {
        ++e.b;
        ScriptEvent esc{EventKind::KEY, KEY_ESC};
        esc.line = e.line;
        esc.command = e.command;
        state.script.push_front(esc);
        return;
    }
    // A message that waits for a key is why no menu line waits: say it.
    const std::string message = shown_message(shown);
    if (shown.waiting == UiWait::ANY_KEY && !message.empty())
        script_fails(e, "no item " + quoted(e.file) + " on the menu line; the screen shows \"" + message + "\"");
    script_fails(e, "no item " + quoted(e.file) + " on the menu line (" +
                        (shown.menu_items.empty() ? std::string("none waits for a choice")
                                                  : "items: " + joined(shown.menu_items)) +
                        ")");
}

void run_answer(const ScriptEvent& e, const UiShown& shown) {
    // Checked before the search, so that "yes" or "no" is not matched against the items of some
    // other menu.
    if (shown.waiting != UiWait::YES_NO)
        script_fails(e, "no Yes/No question shown (menu line: " + quoted(shown.menu_line) + ")");
    const int item = item_named(shown, e.file);
    if (item == 0) script_fails(e, "no item " + quoted(e.file) + " on the Yes/No line");
    send_keys_for(item);
}

void run_choose(const ScriptEvent& e, const UiShown& shown) {
    // The list is looked at only while the file chooser is what waits; at another moment the
    // command is a mistake in the script and ends the run.
    if (shown.waiting != UiWait::CHOOSER)
        script_fails(e, "no file list shown (menu line: " + quoted(shown.menu_line) + ")");
    const std::vector<std::string>& names = shown.list_names;
    // The name as written first, then in any case.
    auto at = std::find(names.begin(), names.end(), e.file);
    // The exact spelling has priority because a list can hold names that differ in case alone,
    // such as a.txt and A.TXT.
    if (at == names.end())
        at = std::find_if(names.begin(), names.end(), [&](const std::string& name) {
            return strcasecmp(name.c_str(), e.file.c_str()) == 0;
        });
    if (at == names.end())
        script_fails(e, "no file " + quoted(e.file) + " in the list (files: " + joined(names) + ")");
    // A place counted from 0, as for slider steps; menu and Yes/No items count from 1. The
    // program's keys_to hook receives the number as it is.
    send_keys_for(int(at - names.begin()));
}

// Short form for messages: 1, 2, 3 becomes "1..3", while 1, 2, 4 is written out as "1, 2, 4".
std::string steps_text(const std::vector<int>& steps) {
    bool consecutive = true;
    for (size_t i = 1; i < steps.size(); ++i)
        if (steps[i] != steps[i - 1] + 1) consecutive = false;
    // Has to come before the range form, since an empty list counts as consecutive and has no
    // front or back.
    if (steps.empty()) return "none";
    if (consecutive) return std::to_string(steps.front()) + ".." + std::to_string(steps.back());
    std::string s;
    for (int step : steps) s += (s.empty() ? "" : ", ") + std::to_string(step);
    return s;
}

void run_value(const ScriptEvent& e, const UiShown& shown) {
    if (shown.waiting != UiWait::SLIDER)
        script_fails(e, "no slider shown (menu line: " + quoted(shown.menu_line) + ")");
    const std::vector<int>& steps = shown.slider_steps;
    // The number must be one of the steps; there is no rounding to the nearest. With steps 0, 10,
    // 20 the value 20 sends choice 2, its place in the list.
    const auto at = std::find(steps.begin(), steps.end(), e.a);
    if (at == steps.end())
        script_fails(e, e.file + " is not a step of the slider (steps: " + steps_text(steps) + ")");
    send_keys_for(int(at - steps.begin()));
}

void run_expect(const ScriptEvent& e, const UiShown& shown) {
    // A part of a line is enough, but case and blanks must match. Each line is searched by itself,
    // so text that runs over from one message line to the next is not found.
    const bool seen = shown.menu_line.find(e.file) != std::string::npos ||
                      shown.message_lines[0].find(e.file) != std::string::npos ||
                      shown.message_lines[1].find(e.file) != std::string::npos;
    const bool wanted = e.kind == EventKind::EXPECT;
    // One comparison covers both commands: `expect` fails when the text is absent, `expect-not`
    // when it is present.
    if (seen != wanted)
        script_fails(e, quoted(e.file) + (wanted ? " not shown" : " shown") + " (menu line: " +
                            quoted(shown.menu_line) + "; message lines: " +
                            quoted(shown.message_lines[0]) + ", " +
                            quoted(shown.message_lines[1]) + ")");
    // A check that holds sends no keys; it just leaves the script, and the next event moves up.
    state.script.pop_front();
}

}  // namespace

// Asks through the lighter `waiting` hook whether any choice is open and leaves the script as it
// is. The event is needed for the message when the hook is unset.
bool program_waits(const ScriptEvent& e) {
    if (!state.ui_seam.waiting) script_fails(e, "the program does not say what it shows");
    return state.ui_seam.waiting() != UiWait::NONE;
}

// A menu line takes no Esc and no choice while a mouse button is held, so a
// command that names what to choose lets the buttons go first.
bool release_held_buttons(const ScriptEvent& e) {
    const bool names_a_choice = e.kind == EventKind::MENU || e.kind == EventKind::ANSWER ||
                                e.kind == EventKind::CHOOSE || e.kind == EventKind::VALUE;
    if (!names_a_choice || state.buttons == 0 || !state.mouse_driver) return false;
    ScriptEvent release{EventKind::RELEASE, state.buttons};
    release.line = e.line;
    release.command = e.command;
    state.script.push_front(release);
    return true;
}

void expand_script_front() {
    ScriptEvent& e = state.script.front();
    if (release_held_buttons(e)) return;
    const UiShown shown = shown_now(e);
    state.starved = 0;
    switch (e.kind) {
        case EventKind::MENU: return run_menu_word(e, shown);
        case EventKind::ANSWER: return run_answer(e, shown);
        case EventKind::CHOOSE: return run_choose(e, shown);
        case EventKind::VALUE: return run_value(e, shown);
        case EventKind::EXPECT:
        case EventKind::EXPECT_NOT: return run_expect(e, shown);
        default: return;
    }
}

}  // namespace platform::detail
