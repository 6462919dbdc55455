// The input layer: mouse with its cursor and limit caches, key polls.
#pragma once

#include <cstdint>

#include "platform/keys.h"

struct MouseState {
    uint8_t mouse_present = 0;
    uint8_t mouse_buttons = 0;  // 1 left alone, 2 right alone, 3 both
    uint16_t mouse_x = 0;
    uint16_t mouse_y = 0;
    uint8_t cursor_shown = 0;  // 0: hidden, as after a reset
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
// Polls the keys once: whether the key waiting was Esc. Every operation
// tests for Esc between rows (or bands) through this.
bool esc_pressed();
void flush_keys();
void wait_key_or_button();
