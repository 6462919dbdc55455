// State shared by the files of the platform layer (not for the rest of the
// program: everything outside src/platform/ goes through platform.h).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/platform.h"

namespace platform::detail {

// The first six (and DROP) are fixed when the script is read; the others
// depend on what the program shows and become keys (or a check) while it
// runs.
enum class EventKind {
    KEY, MOVE, PRESS, RELEASE, SHOT, IDLE,
    WAIT, MENU, ANSWER, CHOOSE, VALUE, EXPECT, EXPECT_NOT,
    DROP, CLOSE
};
enum class PollGate { NONE, KEY, MOUSE };

struct ScriptEvent {
    EventKind kind;
    int a = 0;  // key code, x, button bit, idle count; MENU: 1 for a path's first word
    int b = 0;  // y; MENU: the Esc keys sent so far to back out to its first word
    std::string file;  // SHOT: the file; MENU, ANSWER, CHOOSE, VALUE, EXPECT: the word or text
    int line = 0;  // where the script gave it, for messages
    const char* command = "";  // the command that gave it, for messages
};

constexpr int KEY_BUFFER_SIZE = 16;
constexpr int STARVED_POLLS = 64;
constexpr int EXHAUSTED_POLLS = 1000;
constexpr int TEXT_COLUMNS = 80;
constexpr int TEXT_ROWS = 30;

// Unmaps a block's memory (see xms.cpp).
struct FreeMemory {
    size_t size = 0;
    void operator()(uint8_t* p) const;
};

// Like a real driver, a fixed table of handles: allocating and freeing
// allocate nothing themselves.
constexpr int XMS_HANDLES = 128;

struct XmsBlock {
    bool in_use = false;
    uint32_t kb = 0;
    std::unique_ptr<uint8_t, FreeMemory> memory;  // backed on first use
    uint64_t written_end = 0;  // every byte from here on is still zero
};

struct State {
    Options options;
    bool window = false;  // the SDL backend is open
    bool surface = false;

    // screen
    uint8_t screen[SCREEN_WIDTH * SCREEN_HEIGHT] = {};
    uint8_t palette[COLOUR_COUNT][3] = {};
    int origin_x = 0, origin_y = 0;
    bool graphics = false;
    bool screen_changed = true;  // the window must present again
    // Screen memory changed since the last poll: the program is drawing, not
    // waiting, so a poll that brings nothing must not sleep.
    bool drawn_since_poll = false;
    // Extended-memory moves so far: key polls between which the image was
    // worked on come from a long operation, not from a loop waiting for a key.
    uint64_t store_moves = 0;
    std::vector<std::string> text_screen;

    // mouse
    bool mouse_driver = false;
    bool cursor_visible = false;
    int mouse_x = 0, mouse_y = 0, buttons = 0;
    int limit_x_min = 0, limit_x_max = SCREEN_WIDTH - 1;
    int limit_y_min = 0, limit_y_max = SCREEN_HEIGHT - 1;

    // keyboard
    std::deque<uint16_t> keys;

    // script and polls
    std::deque<ScriptEvent> script;
    int starved = 0;            // polls of the other kind while script.front() waits
    PollGate gate = PollGate::NONE;  // the poll kind the next event waits for
    int empty_polls = 0;        // polls with nothing delivered since the script ran out
    uint64_t drop_sent_poll = UINT64_MAX;  // the poll of a scripted drop sent to the window
    uint64_t polls = 0;
    bool close_requested = false;     // the window manager's close button
    bool quit_requested = false;      // SIGTERM or the session: ends at once
    bool close_needs_asking = false;  // hold a close request for the program
    bool close_held = false;          // a held request not yet taken
    std::string title = "Quillora";
    // Files dropped on the window (or by a script), oldest first.
    std::deque<std::string> dropped_files;
    UiSeam ui_seam;  // what the program shows (set by the user interface)
    int init_error = 1;

    // extended memory
    std::array<XmsBlock, XMS_HANDLES> xms_blocks;  // handle h is entry h - 1
    uint64_t xms_used_kb = 0;

    // files and printer
    bool disk_full = false;
    int printer_fd = -1;
    int printer_child = -1;     // the command's process while a job runs
    uint8_t printer_fault = 0;  // error bits once the port failed
    std::vector<uint8_t> printer_buffer;
};

extern State state;

// script.cpp
bool parse_script(const std::string& text, std::vector<ScriptEvent>& events, std::string& error,
                  int& error_line);
uint16_t key_for_char(unsigned char c);
// Whether the program waits for the user now. Without a seam to ask, the run
// ends with code 4 naming the event's line.
bool program_waits(const ScriptEvent& e);
// Runs the script event at the front that depends on what the program shows:
// replaces it by the keys it stands for, or removes a check that holds. Ends
// the run with code 4, saying why on standard error, when the script does not
// fit what is shown.
void expand_script_front();

// Reads a script file; false, with the reason in error, when it cannot.
bool read_script_file(const std::string& path, std::string& text, std::string& error);

// screenshot.cpp: writes a screenshot, or says on standard error why it
// could not (what names the request: the option or the script line).
bool save_screenshot(const std::string& path, const std::string& what);
// "FILE:LINE" of a script line, for messages.
std::string script_place(int line);

// xms.cpp / printer.cpp
void xms_reset();
void printer_close();
void printer_flush();

// window.cpp: the SDL backend (no-ops while no window is open)
bool window_open(std::string& error);
void window_close();
void window_pump();                // takes pending window events
void window_set_title(const char* title);
bool window_mouse_step();          // applies one queued window mouse change
void window_present_if_due(bool waiting);
void window_wait(int milliseconds);
void window_warp(int x, int y);
// Hands path to the window as a dropped file, through its own events.
void window_drop(const std::string& path);
void window_key_idle();             // an empty key poll
// input.cpp: a key poll made while the printer port is waited for
void poll_keys_while_waiting();
// Whether a streak of 256 empty key polls is a loop waiting for a key (and
// may sleep): it came in under 2 ms and no image row moved meanwhile.
bool key_streak_is_waiting(uint64_t elapsed_ms, uint64_t store_moves_during);
void window_fetch();                // takes pending window events now

// screen.cpp
inline void mark_drawn();

// input.cpp
void clamp_pointer();
void push_key(uint16_t code);  // into the key buffer, dropped when full

inline void mark_drawn() {
    state.screen_changed = true;
    state.drawn_since_poll = true;
}

}  // namespace platform::detail
