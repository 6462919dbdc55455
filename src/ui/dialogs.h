// Text at text positions, the Yes/No question, the value slider and the
// number formats.
#pragma once

#include <cstdint>

constexpr int MESSAGE_LINE_3 = 3;
constexpr int MESSAGE_LINE_4 = 4;
constexpr int MESSAGE_COLUMN = 5;

enum NumberFormat : uint8_t {
    FORMAT_DECIMAL = 1,
    FORMAT_HEX = 2,
    FORMAT_BITS = 3,           // the eight low bits as digits
    FORMAT_PERCENT = 4,        // sixteenths shown in percent
    FORMAT_BRACKET_DECIMAL = 6,  // "[%3d]"
    FORMAT_BRACKET_HEX = 7,      // "[%3X]"
};
// A NumberFormat; set_number_format makes it the one in force.
extern uint8_t number_format;

void show_text(int row, int column, int colour, const char* text);
void show_message(int row, int column, const char* text);
void show_message_buffer(int row, int column);
void show_upper_message();
void show_lower_message();

bool confirm();
void set_number_format();
void format_number(int value);
// The number the slider shows for a value in the format in force: the
// percent for the percent format, the value itself for the others.
int slider_number(int value);
void show_slider_values(int minimum, int maximum, int value);
int16_t ask_value(int16_t value, int16_t minimum, int16_t maximum);
