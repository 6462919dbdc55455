// The input-script language (docs/scripting.md): one command per line,
// turned into a list of events that input.cpp delivers to the program's
// polls.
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

const NamedKey NAMED_KEYS[] = {
    {"Esc", KEY_ESC},     {"Enter", KEY_ENTER}, {"Up", KEY_UP},       {"Down", KEY_DOWN},
    {"Left", KEY_LEFT},   {"Right", KEY_RIGHT}, {"Home", KEY_HOME},   {"End", KEY_END},
    {"PgUp", KEY_PGUP},   {"PgDn", KEY_PGDN},   {"Tab", KEY_TAB},     {"ShiftTab", KEY_SHIFT_TAB},
    {"Space", KEY_SPACE}, {"Backspace", KEY_BACKSPACE},
};

// BIOS scan codes of the US keyboard, by the character a key gives without
// and with Shift.
struct KeyRow {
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

bool parse_int(const std::string& word, long minimum, long maximum, int& value) {
    if (word.empty()) return false;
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
    if (name.size() == 1) {
        unsigned char c = static_cast<unsigned char>(name[0]);
        if (!std::isalnum(c) && c != '_') return false;
        code = key_for_char(c);
        return true;
    }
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

bool parse_button(const std::string& word, int& bit) {
    if (strcasecmp(word.c_str(), "left") == 0) bit = 1;
    else if (strcasecmp(word.c_str(), "right") == 0) bit = 2;
    else return false;
    return true;
}

// The arguments each command takes, for the message about a wrong count.
struct Usage {
    const char* command;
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
};

const Usage* usage_of(const std::string& command) {
    for (const Usage& u : USAGES)
        if (command == u.command) return &u;
    return nullptr;
}

std::string lower(std::string word) {
    for (char& c : word) c = char(std::tolower(static_cast<unsigned char>(c)));
    return word;
}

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
    if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);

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

    int x1, y1, x2, y2, bit = 1;
    if (command == "key") {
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
    char block[4096];
    for (size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) text.append(block, n);
    const bool failed = std::ferror(file);
    const int reason = errno;
    std::fclose(file);
    if (failed) error = std::strerror(reason);
    return !failed;
}

uint16_t key_for_char(unsigned char c) {
    if (c == '\t') return 0x0F09;
    for (const KeyRow& k : KEY_ROWS) {
        if (k.plain == char(c)) return uint16_t(k.scan << 8 | c);
        if (k.shifted == char(c)) return uint16_t(k.scan << 8 | c);
    }
    return c;  // no key of its own: the character alone, as an Alt-keypad entry gives
}

bool parse_script(const std::string& text, std::vector<ScriptEvent>& events, std::string& error,
                  int& error_line) {
    std::istringstream in(text);
    std::string line;
    std::vector<ScriptEvent> parsed;
    for (int number = 1; std::getline(in, line); ++number) {
        const size_t first = parsed.size();
        if (!parse_line(line, parsed, error)) {
            error_line = number;
            return false;
        }
        for (size_t i = first; i < parsed.size(); ++i) parsed[i].line = number;
    }
    events.insert(events.end(), parsed.begin(), parsed.end());
    return true;
}

}  // namespace platform::detail
