// Text on the message lines, the Yes/No question, the value slider and the
// number formats shared by the slider and the zoom and curve views.
#include "ui/dialogs.h"

#include <cstdio>

#include "platform/platform.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "ui/messages.h"
#include "ui/screen.h"
#include "ui/shown.h"

// Draws text that is also noted for the record of what is shown, asks Yes or No through a menu,
// and runs a slider that blocks until a number is accepted or cancelled. number_format is only a
// request: set_number_format copies it to current_format, which the formatting reads. Formatted
// text goes into the shared message_buffer, so each number must be shown before the next is
// formatted. In ask_value the arrow keys step the value and derive the thumb offset from it, while
// a drag sets the offset and derives the value.
uint8_t number_format = FORMAT_DECIMAL;

namespace {

// The format in force: number_format as it was at the last set_number_format
// that named a known format.
int current_format = FORMAT_DECIMAL;

// Slider geometry.
constexpr int STRIP_X1 = 192, STRIP_Y1 = 32, STRIP_X2 = 461, STRIP_Y2 = 47;
constexpr int TRACK_X1 = 192, TRACK_Y1 = 49, TRACK_X2 = 461, TRACK_Y2 = 62;
// The largest thumb offset. With the thumb 14 pixels wide beyond its left edge, 192 + 255 + 14 =
// 461 ends exactly on TRACK_X2.
constexpr int THUMB_TRAVEL = 255;
constexpr int VALUE_ROW = 3;
constexpr int MIN_COLUMN = 26, VALUE_COLUMN = 38, MAX_COLUMN = 49;

// Needs maximum > minimum, which ask_value ensures before calling. The result is truncated: value
// 8 in 0 to 16 gives 0.5 * 255 = 127.5, so offset 127.
int slider_offset(int value, int minimum, int maximum) {
    return static_cast<int>(static_cast<double>(value - minimum) / (maximum - minimum) *
                            THUMB_TRAVEL);
}

// The thumb is filled with the palette index its offset stands for.
void draw_slider_thumb(int offset) {
    const int x1 = TRACK_X1 + offset, x2 = x1 + 14;
    // Offsets 0 to 255 divided by 16 give indices 0 to 15, so the thumb changes colour every 16
    // pixels.
    fill_rect(x1, TRACK_Y1, x2, TRACK_Y2, offset / 16);
    draw_outlines(x1, TRACK_Y1, x2, TRACK_Y2, thumb_border_color, 1);
}

void show_value_cell(int value) {
    format_number(value);
    show_message_buffer(VALUE_ROW, VALUE_COLUMN);
}

}  // namespace

void show_text(int row, int column, int colour, const char* text) {
    // render_menu_line calls platform::text directly, so its text is not noted; text that should
    // be noted has to come through here.
    note_text(row, column, text);
    platform::text(row, column, colour, text);
}

void show_message(int row, int column, const char* text) {
    show_text(row, column, foreground_color, text);
}

void show_message_buffer(int row, int column) { show_message(row, column, message_buffer); }

void show_upper_message() { show_message_buffer(MESSAGE_LINE_3, MESSAGE_COLUMN); }

void show_lower_message() { show_message_buffer(MESSAGE_LINE_4, MESSAGE_COLUMN); }

namespace {
// The items of "Yes    No".
enum YesNoItem : int { ITEM_YES = 1, ITEM_NO = 2 };
}  // namespace

// Everything other than item 1 counts as no, including MENU_BACK and a result of 0.
bool confirm() { return menu_choice(ML_YES_NO) == ITEM_YES; }

// An unknown value such as 0 or 5 leaves the previous format in force, so format_number has a
// matching case and fills the buffer on every call.
void set_number_format() {
    switch (number_format) {
    case FORMAT_DECIMAL:
    case FORMAT_HEX:
    case FORMAT_BITS:
    case FORMAT_PERCENT:
    case FORMAT_BRACKET_DECIMAL:
    case FORMAT_BRACKET_HEX:
        current_format = number_format;
        break;
    default:
        break;
    }
}

void format_number(int value) {
    char* out = message_buffer;
    const size_t size = MESSAGE_BUFFER_SIZE;
    switch (current_format) {
    case FORMAT_DECIMAL:
        // The value is cut to 16 signed bits, so 65535 prints as -1; the hexadecimal case cuts to
        // 16 unsigned bits, so -1 prints as FFFF.
        std::snprintf(out, size, "    %4d", static_cast<int16_t>(value));
        break;
    case FORMAT_HEX:
        std::snprintf(out, size, "    %4X", static_cast<unsigned>(static_cast<uint16_t>(value)));
        break;
    case FORMAT_BITS: {
        // The eight low bits as the digits of a decimal number.
        unsigned long digits = 0, place = 1;
        // Value 5 has bits 0 and 2 set, so digits becomes 1 + 100 = 101 and prints as 00000101.
        // The largest sum, 11111111, fits a 32-bit unsigned long.
        for (int i = 0; i < 8; ++i, place *= 10)
            if (value & (1 << i)) digits += place;
        std::snprintf(out, size, "%08lu", digits);
        break;
    }
    case FORMAT_PERCENT:
        std::snprintf(out, size, "    %4d%s", slider_number(value), "%");
        break;
    case FORMAT_BRACKET_DECIMAL:
        std::snprintf(out, size, "[%3d]", static_cast<int16_t>(value));
        break;
    case FORMAT_BRACKET_HEX:
        std::snprintf(out, size, "[%3X]", static_cast<unsigned>(static_cast<uint16_t>(value)));
        break;
    }
}

int slider_number(int value) {
    // Format 4 is FORMAT_PERCENT. A value of 8 sixteenths gives 800 / 16 = 50, and 1 gives 6
    // because the division truncates. The product is held in 16 bits, which fits values from -327
    // to 327.
    if (current_format != 4) return value;
    return static_cast<int16_t>(static_cast<int16_t>(value * 100) / 16);
}

void show_slider_values(int minimum, int maximum, int value) {
    hide_cursor();
    format_number(minimum);
    show_message_buffer(VALUE_ROW, MIN_COLUMN);
    format_number(value);
    show_message_buffer(VALUE_ROW, VALUE_COLUMN);
    format_number(maximum);
    show_message_buffer(VALUE_ROW, MAX_COLUMN);
}

int16_t ask_value(int16_t value, int16_t minimum, int16_t maximum) {
    // Kept because value changes while the slider runs, and Esc has to return the original.
    const int16_t passed_in = value;
    // A caller's empty range would divide by zero; such a slider has nothing
    // to choose and returns the value unchanged.
    if (maximum <= minimum) return value;

    frame_box(STRIP_X1, STRIP_Y1, STRIP_X2, STRIP_Y2, 1, background_color);
    // Both outlines share their left, top and bottom edges, so their right edges at 282 and 372
    // divide the strip into cells for minimum, value and maximum.
    draw_outlines(STRIP_X1 - 1, STRIP_Y1 - 1, 282, STRIP_Y2 + 1, foreground_color, 1);
    draw_outlines(STRIP_X1 - 1, STRIP_Y1 - 1, 372, STRIP_Y2 + 1, foreground_color, 1);
    frame_box(TRACK_X1, TRACK_Y1, TRACK_X2, TRACK_Y2, 1, track_color);
    show_slider_values(minimum, maximum, value);

    int offset = slider_offset(value, minimum, maximum);
    draw_slider_thumb(offset);
    int thumb_x = TRACK_X1 + offset;
    // Drops keys typed before the slider appeared, so that an old Enter cannot accept it at once.
    flush_keys();

    const WaitingFor waiting(platform::UiWait::SLIDER);
    for (;;) {
        note_slider(value, minimum, maximum);
        show_cursor();
        read_mouse();
        const KeyCode key = poll_key();

        // Tab cycles decimal, hexadecimal, bits, decimal. Bits are offered only when maximum is
        // below 256, since that format shows eight bits. The percent and bracket formats have no
        // branch and stay. The choice lives in the global, so it outlasts this slider, even after
        // Esc.
        if (key == KEY_TAB) {
            if (number_format == FORMAT_DECIMAL)
                number_format = FORMAT_HEX;
            else if (number_format == FORMAT_HEX)
                number_format = maximum < 256 ? FORMAT_BITS : FORMAT_DECIMAL;
            else if (number_format == FORMAT_BITS)
                number_format = FORMAT_DECIMAL;
            set_number_format();
            show_slider_values(minimum, maximum, value);
        }
        if (key == KEY_ESC) {
            hide_cursor();
            limit_mouse_to_screen();
            clear_message_area();
            return passed_in;
        }
        // The limits are tested before stepping, so value stays within minimum and maximum. The
        // whole track is refilled first to erase the old thumb.
        if (key == KEY_RIGHT || key == KEY_LEFT) {
            if (key == KEY_RIGHT && value < maximum) ++value;
            if (key == KEY_LEFT && value > minimum) --value;
            hide_cursor();
            fill_rect(TRACK_X1, TRACK_Y1, TRACK_X2, TRACK_Y2, track_color);
            offset = slider_offset(value, minimum, maximum);
            draw_slider_thumb(offset);
            thumb_x = TRACK_X1 + offset;
            show_value_cell(value);
        }
        const int last_left = TRACK_X1 + THUMB_TRAVEL;  // 447, the thumb's rightmost left edge
        // A press anywhere up to x 447 starts a drag, not just one on the thumb; the thumb's left
        // edge then jumps to the pointer.
        if (mouse.mouse_x >= TRACK_X1 && mouse.mouse_x <= last_left && mouse.mouse_y >= TRACK_Y1 &&
            mouse.mouse_y <= TRACK_Y2) {
            while (mouse.mouse_buttons == 1) {
                set_mouse_limits(TRACK_X1, TRACK_Y1, last_left, TRACK_Y2);
                // An unmoved pointer must not recompute the value, because truncation is not
                // reversible: value 8 in 0 to 16 sits at offset 127, which would map back to 7.
                if (mouse.mouse_x != thumb_x) {
                    hide_cursor();
                    fill_rect(TRACK_X1, TRACK_Y1, TRACK_X2, TRACK_Y2, track_color);
                    offset = mouse.mouse_x - TRACK_X1;
                    if (offset < 0) offset = 0;
                    if (offset > THUMB_TRAVEL) offset = THUMB_TRAVEL;
                    // Offset 128 in 0 to 16 gives 128 / 255 * 16 = 8.03, so 8. A range wider than
                    // 255 has values no pixel maps to; the arrow keys reach those.
                    value = static_cast<int16_t>(
                        minimum + static_cast<int>(static_cast<double>(offset) / THUMB_TRAVEL *
                                                   (maximum - minimum)));
                    show_value_cell(value);
                    draw_slider_thumb(offset);
                    show_cursor();
                }
                // Keys are discarded during a drag, so an Enter or Esc typed then does not act
                // after the button is released.
                flush_keys();
                thumb_x = mouse.mouse_x;
                read_mouse();
            }
        }
        limit_mouse_to_screen();
        if (mouse.mouse_buttons == 2 || key == KEY_ENTER) break;
    }
    // select_menu takes a held right button as MENU_BACK, so the accepting press must end before a
    // menu can see it.
    wait_right_release();
    hide_cursor();
    limit_mouse_to_screen();
    fill_rect(STRIP_X1 - 1, STRIP_Y1 - 1, STRIP_X2 + 1, TRACK_Y2 + 1, background_color);
    return value;
}
