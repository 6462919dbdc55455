// Opening and closing the platform: the backend, the script, the end of the
// run.
#include "platform/platform_state.h"

namespace platform {

namespace detail {
State state;
}  // namespace detail

using detail::state;

namespace {

// Everything back to the state of a machine just switched on.
void reset_state(const Options& options) {
    // Teardown comes first, while the old state still exists: the assignments below start from a
    // fresh object.
    detail::window_close();
    detail::printer_close();
    detail::xms_reset();
    // Destroyed and rebuilt in the same storage, so each field returns to its default initialiser
    // and the name state stays valid everywhere.
    state.~State();
    new (&state) detail::State();
    state.options = options;
    state.disk_full = options.disk_full;
    state.mouse_driver = !options.no_mouse;
}

// Parses into a local list first, so a malformed line leaves no half-loaded script. Success
// replaces the queue, where add_script_text appends to it.
bool load_script(const std::string& path) {
    std::string text, why;
    if (!detail::read_script_file(path, text, why)) {
        std::fprintf(stderr, "quillora: cannot read the script %s: %s\n", path.c_str(), why.c_str());
        return false;
    }
    std::vector<detail::ScriptEvent> events;
    std::string error;
    int line = 0;
    if (!detail::parse_script(text, events, error, line)) {
        std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), line, error.c_str());
        return false;
    }
    state.script.assign(events.begin(), events.end());
    return true;
}

}  // namespace

bool init(const Options& options) {
    reset_state(options);
    // The script is loaded before the window opens, so a bad one ends the run with code 2 and no
    // window flashes up.
    if (!options.script_path.empty() && !load_script(options.script_path)) {
        state.init_error = 2;
        return false;
    }
    if (!options.headless) {
        std::string error;
        if (!detail::window_open(error)) {
            std::fprintf(stderr, "quillora: cannot open a window: %s (try --headless)\n", error.c_str());
            state.init_error = 1;
            return false;
        }
        // Set only once the window is open: note_empty_poll never ends a run for lack of input
        // while this is true.
        state.window = true;
    }
    state.surface = true;
    return true;
}

int init_error_code() { return state.init_error; }

bool shutdown() {
    // The picture is taken before the window closes. A failed one changes only the result, and
    // both closes still run.
    const bool shot = state.options.screenshot_path.empty() ||
                      detail::save_screenshot(state.options.screenshot_path, "--screenshot");
    detail::printer_close();
    detail::window_close();
    state.window = false;
    return shot;
}

void exit_program(int code) { throw ProgramExit{code}; }

void set_window_title(const std::string& title) {
    if (title == state.title) return;
    state.title = title;
    detail::window_set_title(title.c_str());
}

const std::string& window_title() { return state.title; }

void set_close_needs_asking(bool ask) { state.close_needs_asking = ask; }

// start_poll sets close_held when a close arrives while asking is on; reading it here clears it,
// so one request brings one question.
bool take_close_request() {
    const bool held = state.close_held;
    state.close_held = false;
    return held;
}

}  // namespace platform
