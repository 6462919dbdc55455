// Mouse and keyboard, and the delivery of scripted events to the program's
// polls. Delivery is deterministic: events apply in script order, a key at a
// key poll and a mouse event at a mouse read, one per poll; an event of the
// other kind left waiting for 64 polls applies anyway; once the script is
// used up, 1000 polls that bring nothing end a headless run (code 3). The
// commands that depend on what the program shows turn into keys when they
// come to the front (script.cpp).
#include <algorithm>

#include "platform/platform_state.h"

namespace platform {

using detail::EventKind;
using detail::state;

namespace detail {

void clamp_pointer() {
    int x = std::clamp(state.mouse_x, state.limit_x_min, state.limit_x_max);
    int y = std::clamp(state.mouse_y, state.limit_y_min, state.limit_y_max);
    if (x != state.mouse_x || y != state.mouse_y) {
        state.mouse_x = x;
        state.mouse_y = y;
        if (state.cursor_visible) state.screen_changed = true;
    }
}

void push_key(uint16_t code) {
    if (state.keys.size() < size_t(KEY_BUFFER_SIZE)) state.keys.push_back(code);
}

}  // namespace detail

namespace {

enum class Poll { KEY, MOUSE };

void apply_mouse_event(const detail::ScriptEvent& e) {
    if (!state.mouse_driver) return;  // no driver: nothing to move
    switch (e.kind) {
        case EventKind::MOVE:
            state.mouse_x = e.a;
            state.mouse_y = e.b;
            if (state.cursor_visible) state.screen_changed = true;
            detail::clamp_pointer();
            break;
        case EventKind::PRESS: state.buttons |= e.a; break;
        case EventKind::RELEASE: state.buttons &= ~e.a; break;
        default: break;
    }
}

void pop_event() {
    state.script.pop_front();
    state.starved = 0;
}

// A scripted drop the program has not taken yet holds back the commands that
// look at what it shows: until then they would see the screen from before
// it. In a window the drop comes in with the next poll's events. Only a menu
// takes a drop (a busy program once it is back at one); any other loop that
// waits leaves it for later, and the script goes on there.
bool drop_holds_script() {
    if (state.dropped_files.empty() && state.drop_sent_poll != state.polls) return false;
    const UiWait waiting = state.ui_seam.waiting ? state.ui_seam.waiting() : UiWait::NONE;
    return waiting == UiWait::MENU || waiting == UiWait::NONE;
}

// The poll kind the program must come back to before the next event.
detail::PollGate gate_of(Poll poll) { return poll == Poll::KEY ? detail::PollGate::KEY : detail::PollGate::MOUSE; }

// Runs the script for one poll; true when an event reached this poll.
//
// After an event reaches the program by one kind of poll, the next item
// waits until the program polls that kind again: it has then acted on the
// event and come back to a loop. Without this, a loop that reads the mouse
// right after taking a key would see the next click (or a screenshot would
// be taken) before the key had done anything.
bool advance_script(Poll poll) {
    if (state.script.empty()) {
        state.gate = detail::PollGate::NONE;
        return false;
    }
    if (state.gate != detail::PollGate::NONE) {
        if (state.gate == gate_of(poll)) {
            state.gate = detail::PollGate::NONE;
            state.starved = 0;
        } else if (++state.starved >= detail::STARVED_POLLS) {
            // Waited 64 polls of the other kind: the count stands, so the
            // event that was waiting applies at this same poll.
            state.gate = detail::PollGate::NONE;
        } else {
            return false;
        }
    }
    while (!state.script.empty()) {
        detail::ScriptEvent& e = state.script.front();
        switch (e.kind) {
            case EventKind::SHOT:
                // The picture the script asked for is part of its result:
                // without it the run has failed.
                if (!detail::save_screenshot(e.file, detail::script_place(e.line)))
                    throw ProgramExit{1};
                pop_event();
                continue;
            case EventKind::DROP:
                // Through the window's own events when there is a window.
                if (state.window) {
                    detail::window_drop(e.file);
                    state.drop_sent_poll = state.polls;
                } else {
                    state.dropped_files.push_back(e.file);
                }
                pop_event();
                continue;
            case EventKind::CLOSE:
                // As the window's close button: the next poll takes it.
                state.close_requested = true;
                pop_event();
                continue;
            case EventKind::IDLE:
                if (--e.a <= 0) pop_event();
                return false;
            case EventKind::WAIT:
                // Polls that bring nothing until the program is back in a
                // loop that waits for the user.
                if (drop_holds_script() || !detail::program_waits(e)) return false;
                pop_event();
                continue;
            case EventKind::EXPECT:
            case EventKind::EXPECT_NOT:
                if (drop_holds_script()) return false;
                detail::expand_script_front();
                continue;
            case EventKind::MENU:
            case EventKind::ANSWER:
            case EventKind::CHOOSE:
            case EventKind::VALUE:
                // What to press depends on what waits: nothing is sent
                // while the program works.
                if (drop_holds_script() || !detail::program_waits(e)) return false;
                detail::expand_script_front();
                continue;
            case EventKind::KEY:
                if (poll == Poll::KEY) {
                    if (state.keys.size() >= size_t(detail::KEY_BUFFER_SIZE)) return false;
                    detail::push_key(uint16_t(e.a));
                    pop_event();
                    state.gate = detail::PollGate::KEY;
                    return true;
                }
                if (++state.starved >= detail::STARVED_POLLS) {
                    detail::push_key(uint16_t(e.a));  // as if typed ahead
                    pop_event();
                }
                return false;
            default:  // mouse events
                if (poll == Poll::MOUSE) {
                    apply_mouse_event(e);
                    pop_event();
                    state.gate = detail::PollGate::MOUSE;
                    return true;
                }
                if (++state.starved >= detail::STARVED_POLLS) {
                    apply_mouse_event(e);
                    pop_event();
                }
                return false;
        }
    }
    return false;
}

// Counts a poll that brought nothing; ends a headless run whose input is
// used up.
void note_empty_poll() {
    detail::printer_flush();
    if (!state.script.empty() || state.window) return;
    if (++state.empty_polls >= detail::EXHAUSTED_POLLS) throw ProgramExit{3};
}

void start_poll() {
    ++state.polls;
    state.drawn_since_poll = false;
    if (state.quit_requested) {
        state.quit_requested = false;
        throw ProgramExit{0};
    }
    if (state.close_requested) {
        state.close_requested = false;
        if (!state.close_needs_asking) throw ProgramExit{0};
        state.close_held = true;
    }
    detail::window_pump();
}

}  // namespace

bool mouse_reset() {
    state.buttons = 0;
    state.cursor_visible = false;
    state.limit_x_min = state.limit_y_min = 0;
    state.limit_x_max = SCREEN_WIDTH - 1;
    state.limit_y_max = SCREEN_HEIGHT - 1;
    if (!state.mouse_driver) return false;
    state.mouse_x = SCREEN_WIDTH / 2;
    state.mouse_y = SCREEN_HEIGHT / 2;
    return true;
}

void mouse_show() {
    if (!state.mouse_driver || state.cursor_visible) return;
    state.cursor_visible = true;
    state.screen_changed = true;
}

void mouse_hide() {
    if (!state.cursor_visible) return;
    state.cursor_visible = false;
    state.screen_changed = true;
}

void mouse_read(int& buttons, int& x, int& y) {
    // A read made while the program is drawing (a scroll bar reads the mouse
    // as it is drawn) is no wait for input: no sleep, no early present.
    const bool drawing = state.drawn_since_poll;
    start_poll();
    bool news = advance_script(Poll::MOUSE);
    if (!news && state.mouse_driver) news = detail::window_mouse_step();
    if (!news) {
        note_empty_poll();
        if (!drawing) {
            detail::window_present_if_due(true);
            detail::window_wait(20);
            if (state.mouse_driver && detail::window_mouse_step()) news = true;
        }
    }
    if (news) state.empty_polls = 0;
    else detail::window_present_if_due(false);
    buttons = state.mouse_driver ? state.buttons : 0;
    x = state.mouse_x;
    y = state.mouse_y;
}

void mouse_set_position(int x, int y) {
    if (!state.mouse_driver) return;
    state.mouse_x = x;
    state.mouse_y = y;
    if (state.cursor_visible) state.screen_changed = true;
    detail::clamp_pointer();
    detail::window_warp(state.mouse_x, state.mouse_y);
}

void mouse_set_limits_x(int minimum, int maximum) {
    if (minimum > maximum) std::swap(minimum, maximum);
    state.limit_x_min = std::clamp(minimum, 0, SCREEN_WIDTH - 1);
    state.limit_x_max = std::clamp(maximum, 0, SCREEN_WIDTH - 1);
    detail::clamp_pointer();
}

void mouse_set_limits_y(int minimum, int maximum) {
    if (minimum > maximum) std::swap(minimum, maximum);
    state.limit_y_min = std::clamp(minimum, 0, SCREEN_HEIGHT - 1);
    state.limit_y_max = std::clamp(maximum, 0, SCREEN_HEIGHT - 1);
    detail::clamp_pointer();
}

bool key_waiting() {
    start_poll();
    bool news = advance_script(Poll::KEY);
    if (news || !state.keys.empty()) {
        state.empty_polls = 0;
        detail::window_present_if_due(false);
        return true;
    }
    note_empty_poll();
    detail::window_present_if_due(false);
    detail::window_key_idle();
    return !state.keys.empty();
}

namespace detail {

// A poll made while the printer port is waited for: window events come in,
// and a key that is next in the script, but idles, screenshots and mouse
// events wait for the program's own polls, so that a script runs the same
// however long the wait lasts.
void poll_keys_while_waiting() {
    start_poll();
    if (!state.script.empty() && state.script.front().kind == EventKind::KEY &&
        state.gate == detail::PollGate::NONE &&
        state.keys.size() < size_t(detail::KEY_BUFFER_SIZE)) {
        detail::push_key(uint16_t(state.script.front().a));
        pop_event();
        state.gate = detail::PollGate::KEY;
    }
    detail::window_present_if_due(false);
}

}  // namespace detail

uint16_t key_read() {
    if (state.keys.empty()) return 0;
    uint16_t code = state.keys.front();
    state.keys.pop_front();
    return code;
}

// The program's own polls bring dropped files in, from the window's events
// and from the script in its order.
bool file_dropped() { return !state.dropped_files.empty(); }

std::string take_dropped_file() {
    if (!file_dropped()) return {};
    std::string path = state.dropped_files.front();
    state.dropped_files.pop_front();
    return path;
}

// Keys the window has received but not yet handed over were typed ahead
// too: take them first, then discard them all.
void flush_key_buffer() {
    detail::window_fetch();
    state.keys.clear();
}

bool add_script_text(const std::string& text, std::string& error) {
    std::vector<detail::ScriptEvent> events;
    int line = 0;
    if (!detail::parse_script(text, events, error, line)) {
        error = "line " + std::to_string(line) + ": " + error;
        return false;
    }
    state.script.insert(state.script.end(), events.begin(), events.end());
    return true;
}

uint64_t poll_count() { return state.polls; }

void set_ui_seam(const UiSeam& seam) { state.ui_seam = seam; }

}  // namespace platform
