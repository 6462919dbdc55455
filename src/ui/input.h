// The input layer: mouse with its cursor and limit caches, key polls.
#pragma once

#include <cstdint>

using KeyCode = uint16_t;

constexpr KeyCode KEY_ESC = 0x011B;
constexpr KeyCode KEY_ENTER = 0x1C0D;
constexpr KeyCode KEY_UP = 0x4800;
constexpr KeyCode KEY_DOWN = 0x5000;
constexpr KeyCode KEY_LEFT = 0x4B00;
constexpr KeyCode KEY_RIGHT = 0x4D00;
constexpr KeyCode KEY_HOME = 0x4700;
constexpr KeyCode KEY_END = 0x4F00;
constexpr KeyCode KEY_PGUP = 0x4900;
constexpr KeyCode KEY_PGDN = 0x5100;
constexpr KeyCode KEY_TAB = 0x0F09;
constexpr KeyCode KEY_SHIFT_TAB = 0x0F00;
constexpr KeyCode KEY_SPACE = 0x3920;
constexpr KeyCode KEY_BACKSPACE = 0x0E08;

struct MouseState {
    uint8_t mouse_present = 0;
    uint8_t mouse_buttons = 0;  // 1 left alone, 2 right alone, 3 both
    uint16_t mouse_x = 0;
    uint16_t mouse_y = 0;
    uint8_t cursor_shown = 0;
    uint8_t cursor_hidden = 1;
    uint16_t mouse_limit_cache[4] = {0, 0, 0, 0};
};
extern MouseState mouse;

void reset_mouse();
void show_cursor();
void hide_cursor();
void read_mouse();
void read_mouse_buttons();
void set_mouse_position(int x, int y);
void set_mouse_limits(int x_min, int y_min, int x_max, int y_max);
void limit_mouse_to_screen();
void wait_right_release();

KeyCode poll_key();
void flush_keys();
void wait_key_or_button();
