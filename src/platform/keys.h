// Key codes as the keyboard delivers them: the scan code in the high byte,
// the character in the low byte (0 for keys without one). The window, the
// input scripts and the toolkit all name keys through these constants.
#pragma once

#include <cstdint>

using KeyCode = uint16_t;

constexpr KeyCode KEY_ESC = 0x011B;
constexpr KeyCode KEY_ENTER = 0x1C0D;
constexpr KeyCode KEY_BACKSPACE = 0x0E08;
constexpr KeyCode KEY_TAB = 0x0F09;
constexpr KeyCode KEY_SHIFT_TAB = 0x0F00;
constexpr KeyCode KEY_SPACE = 0x3920;
constexpr KeyCode KEY_UP = 0x4800;
constexpr KeyCode KEY_DOWN = 0x5000;
constexpr KeyCode KEY_LEFT = 0x4B00;
constexpr KeyCode KEY_RIGHT = 0x4D00;
constexpr KeyCode KEY_HOME = 0x4700;
constexpr KeyCode KEY_END = 0x4F00;
constexpr KeyCode KEY_PGUP = 0x4900;
constexpr KeyCode KEY_PGDN = 0x5100;
constexpr KeyCode KEY_INSERT = 0x5200;
constexpr KeyCode KEY_DELETE = 0x5300;
// F1 to F10 have consecutive scan codes; F11 and F12 come later.
constexpr KeyCode KEY_F1 = 0x3B00;
constexpr KeyCode KEY_F10 = 0x4400;
constexpr KeyCode KEY_F11 = 0x8500;
constexpr KeyCode KEY_F12 = 0x8600;
// Ctrl with a letter: the letter's scan code, the control character.
constexpr KeyCode KEY_CTRL_Y = 0x1519;
constexpr KeyCode KEY_CTRL_Z = 0x2C1A;

// The character half of a code. Esc, Enter and Backspace are also known by
// their characters alone: Ctrl+[ gives Esc's character with another scan code.
constexpr uint8_t CHAR_BACKSPACE = 0x08;
constexpr uint8_t CHAR_ENTER = 0x0D;
constexpr uint8_t CHAR_ESC = 0x1B;

constexpr uint8_t key_char(KeyCode key) { return uint8_t(key & 0xFF); }
constexpr uint8_t key_scan(KeyCode key) { return uint8_t(key >> 8); }

// The function key F<n>, n from 1 to 12.
constexpr KeyCode function_key(int n) {
    return n <= 10 ? KeyCode(KEY_F1 + ((n - 1) << 8)) : KeyCode(KEY_F11 + ((n - 11) << 8));
}
