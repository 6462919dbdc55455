// Mouse and keyboard over the platform services. The cursor flags and the
// limit cache keep the driver from being called when nothing would change.
#include "ui/input.h"

#include "core/state.h"
#include "platform/platform.h"
#include "ui/shown.h"

// Keeps one shared copy of the mouse's state, which the rest of the interface reads after calling
// a read function, and polls keys without blocking. When no mouse is present the mouse calls leave
// the driver alone and the keyboard still works.
MouseState mouse;

void reset_mouse() {
    mouse = MouseState{};  // the driver's cursor is hidden after a reset
    mouse.mouse_present = platform::mouse_reset() ? 1 : 0;
}

void show_cursor() {
    // The flag makes repeated calls harmless: there is no nesting count, so one hide_cursor undoes
    // any number of shows.
    if (!mouse.mouse_present || mouse.cursor_shown) return;
    platform::mouse_show();
    mouse.cursor_shown = 1;
}

void hide_cursor() {
    if (!mouse.mouse_present || !mouse.cursor_shown) return;
    platform::mouse_hide();
    mouse.cursor_shown = 0;
}

void read_mouse() {
    if (!mouse.mouse_present) return;
    int buttons = 0, x = 0, y = 0;
    platform::mouse_read(buttons, x, y);
    mouse.mouse_buttons = static_cast<uint8_t>(buttons);
    mouse.mouse_x = static_cast<uint16_t>(x);
    mouse.mouse_y = static_cast<uint16_t>(y);
}

// Leaves mouse_x and mouse_y as last read, so waiting for a release does not move the position a
// caller is working with.
void read_mouse_buttons() {
    if (!mouse.mouse_present) return;
    int buttons = 0, x = 0, y = 0;
    platform::mouse_read(buttons, x, y);
    mouse.mouse_buttons = static_cast<uint8_t>(buttons);
}

// The cursor stays hidden until show_cursor, and mouse_x and mouse_y change only at the next
// read_mouse.
void set_mouse_position(int x, int y) {
    if (!mouse.mouse_present) return;
    hide_cursor();
    platform::mouse_set_position(x, y);
}

void set_mouse_limits(int x_min, int y_min, int x_max, int y_max) {
    const uint16_t wanted[4] = {static_cast<uint16_t>(x_min), static_cast<uint16_t>(y_min),
                                static_cast<uint16_t>(x_max), static_cast<uint16_t>(y_max)};
    bool changed = false;
    // Runs through all four without stopping at the first difference, because the whole cache must
    // be updated. Unchanged limits leave the cursor visible, so calling this on every pass costs
    // little.
    for (int i = 0; i < 4; ++i) {
        if (mouse.mouse_limit_cache[i] != wanted[i]) changed = true;
        mouse.mouse_limit_cache[i] = wanted[i];
    }
    if (!mouse.mouse_present || !changed) return;
    hide_cursor();
    platform::mouse_set_limits_x(x_min, x_max);
    platform::mouse_set_limits_y(y_min, y_max);
}

void limit_mouse_to_screen() { set_mouse_limits(0, 0, shell.screen_max_x, shell.screen_max_y); }

void wait_right_release() {
    while (mouse.mouse_buttons == 2) {
        read_mouse_buttons();
        // Without a mouse the button state would never change and the loop would not end.
        if (!mouse.mouse_present) break;
    }
}

KeyCode poll_key() {
    if (!platform::key_waiting()) return 0;
    return platform::key_read();
}

// A key other than Esc is consumed and lost.
bool esc_pressed() { return key_char(poll_key()) == CHAR_ESC; }

void flush_keys() { platform::flush_key_buffer(); }

void wait_key_or_button() {
    const WaitingFor waiting(platform::UiWait::ANY_KEY);
    flush_keys();
    // Forgets a press read earlier; a button still held is read again and ends the wait.
    mouse.mouse_buttons = 0;
    KeyCode key = 0;
    while (key == 0 && mouse.mouse_buttons == 0) {
        key = poll_key();
        read_mouse_buttons();
    }
    // Waits for the release so that the caller does not act on the same press.
    while (mouse.mouse_buttons != 0) {
        read_mouse_buttons();
        if (!mouse.mouse_present) break;
    }
}
