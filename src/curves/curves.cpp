// The four curves, the user filter, their text files and the 3 x 3
// coefficient panel.
#include "curves/curves.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "ui/dialogs.h"
#include "ui/messages.h"
#include "ui/screen.h"

Curve remap_curve = {};
Curve avg_curve = {};
Curve thr_curve = {};
Curve print_curve = {};
UserFilter user_filter = {};

CurveFiles curve_files;

namespace {

constexpr int FILTER_MIN = -99;
constexpr int FILTER_MAX = 99;
// Digits beyond this no longer change a clamped decimal value.
constexpr long long DECIMAL_CEILING = 1000000;

// Name fields may be padded with blanks; the file name is the text before them.
std::string file_name_of(const char* field) {
    std::string name(field);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

// Opens a file for reading; reports a missing file as the start-up fatal
// error (with the field as given) or as the ordinary reading error.
FILE* open_for_reading(const char* name) {
    FILE* file = std::fopen(file_name_of(name).c_str(), "rb");
    if (!file) {
        if (curve_files.loading_defaults)
            fatal_error(FATAL_FILE_NOT_FOUND, name);
        else
            report_error(ERR_READING_FILE);
    }
    return file;
}

// A number reader with the habits of the C library's scanf conversions:
// leading white space skipped, an optional sign, digits up to the first
// character that is not one. A failed conversion consumes nothing that
// matters: after it, every later conversion fails too.
struct NumberReader {
    FILE* file;
    bool stopped = false;

    int next() { return std::getc(file); }
    void back(int c) {
        if (c != EOF) std::ungetc(c, file);
    }

    int skip_space() {
        int c;
        do c = next();
        while (c != EOF && std::isspace(c));
        return c;
    }

    // Reads an optional sign; returns the first character after it.
    int sign(int c, bool& negative) {
        negative = false;
        if (c == '+' || c == '-') {
            negative = c == '-';
            c = next();
        }
        return c;
    }

    static int hex_value(int c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // A hexadecimal number, of which only the low 8 bits are kept (the higher
    // digits cannot change them). An "0x" prefix is accepted as scanf does.
    bool hex(uint8_t& value) {
        if (stopped) return false;
        bool negative;
        int c = sign(skip_space(), negative);
        if (hex_value(c) < 0) return stop(c);
        unsigned low = 0;
        if (c == '0') {
            int x = next();
            if (x == 'x' || x == 'X') {
                int d = next();
                if (hex_value(d) < 0) {
                    // "0x" without digits: the number is the 0.
                    back(d);
                    value = 0;
                    return true;
                }
                c = d;
            } else {
                back(x);
            }
        }
        for (int d; (d = hex_value(c)) >= 0; c = next()) low = ((low << 4) | unsigned(d)) & 0xFFu;
        back(c);
        value = uint8_t(negative ? (0x100u - low) & 0xFFu : low);
        return true;
    }

    // A decimal number, clamped to the filter's range. Huge numbers saturate
    // rather than wrap, so their sign survives.
    bool decimal(int16_t& value) {
        if (stopped) return false;
        bool negative;
        int c = sign(skip_space(), negative);
        if (!std::isdigit(c)) return stop(c);
        long long magnitude = 0;
        for (; c != EOF && std::isdigit(c); c = next())
            if (magnitude < DECIMAL_CEILING) magnitude = magnitude * 10 + (c - '0');
        back(c);
        long long v = negative ? -magnitude : magnitude;
        value = int16_t(v < FILTER_MIN ? FILTER_MIN : v > FILTER_MAX ? FILTER_MAX : v);
        return true;
    }

    bool stop(int c) {
        back(c);
        stopped = true;
        return false;
    }
};

// Written beside the target and renamed over it only when complete, so a
// failed save leaves an existing file as it was.
// A failed save says why on standard error.
bool write_replacing(const std::string& target, const std::string& text) {
    platform::ReplacementFile replacement;
    bool ok = platform::begin_replacement(target.c_str(), replacement);
    if (ok && std::fwrite(text.data(), 1, text.size(), replacement.file) != text.size()) {
        platform::abandon_replacement(replacement);
        ok = false;
    }
    ok = ok && platform::commit_replacement(replacement);
    if (!ok) platform::say_save_failed(target, replacement);
    return ok;
}

}  // namespace

// The numbers are read into a copy and taken only once the whole file was
// read: a file that fails part-way leaves the curve exactly as it was.
uint16_t read_curve_from(FILE* file, uint8_t* curve, int count) {
    uint8_t read[256];
    if (count < 0 || count > 256) return ERR_READING_FILE;
    NumberReader reader{file};
    // A file without any number gives entries of 0.
    uint8_t last = 0;
    for (int i = 0; i < count; ++i) {
        uint8_t value;
        if (reader.hex(value)) last = value;
        if (std::ferror(file)) return ERR_READING_FILE;
        read[i] = last;
    }
    std::memcpy(curve, read, size_t(count));
    return 0;
}

uint16_t read_curve_file(const char* name, uint8_t* curve, int count) {
    FILE* file = open_for_reading(name);
    if (!file) return ERR_READING_FILE;
    const uint16_t result = read_curve_from(file, curve, count);
    std::fclose(file);
    return result;
}

uint16_t write_curve_file(const uint8_t* curve, int count, const char* name) {
    if (platform::free_clusters() == 0) {
        platform::say_save_failed(file_name_of(name), std::strerror(ENOSPC));
        report_error(ERR_DISK_SPACE);
        return 1;
    }
    std::string text;
    text.reserve(size_t(count) * 3 + size_t(count / 16) * 2);
    static const char HEX[] = "0123456789ABCDEF";
    for (int i = 0; i < count; ++i) {
        text += HEX[curve[i] >> 4];
        text += HEX[curve[i] & 15];
        text += ' ';
        if ((i + 1) % 16 == 0) text += "\r\n";
    }
    show_status(STATUS_SAVING);
    return write_replacing(file_name_of(name), text) ? 0 : 1;
}

// As for curves: the coefficients change only when the whole file was read.
uint16_t read_filter_from(FILE* file, int16_t* filter, int count) {
    int16_t read[9];
    if (count < 0 || count > 9) return ERR_READING_FILE;
    NumberReader reader{file};
    // A file without any number gives coefficients of 0.
    int16_t last = 0;
    for (int i = 0; i < count; ++i) {
        int16_t value;
        if (reader.decimal(value)) last = value;
        if (std::ferror(file)) return ERR_READING_FILE;
        read[i] = last;
    }
    std::memcpy(filter, read, sizeof read[0] * size_t(count));
    return 0;
}

uint16_t read_filter_file(int16_t* filter, int count, const char* name) {
    FILE* file = open_for_reading(name);
    if (!file) return ERR_READING_FILE;
    const uint16_t result = read_filter_from(file, filter, count);
    std::fclose(file);
    if (result != 0) show_status(STATUS_BLANK);
    return result;
}

void show_matrix(const int16_t* values, int size, const char* format) {
    int row = view.view_top / 16 + 2;
    int column = view.view_left / 8 + 3;
    int x0 = (column - 2) * 8;
    int y0 = (row - 1) * 16;
    frame_box(x0, y0, x0 + 103, y0 + 47, 1, background_color);
    char cell[16];
    for (int i = 0; i < size; ++i)
        for (int j = 0; j < size; ++j) {
            std::snprintf(cell, sizeof cell, format, int(values[i * size + j]));
            show_text(row + i, column + 4 * j, foreground_color, cell);
        }
}
