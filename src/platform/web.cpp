// The web backend, in place of the SDL window: the screen array drawn to the
// page's canvas through the current palette, the cursor on a small canvas of
// its own above it (so the screen canvas holds exactly the screen), keys and
// mouse taken from the page's queue (web/quillora-page.js), the wheel turned
// into the scroll keys. The program's loops keep their shape: its polls give
// the browser its turn at least once a frame while work runs, and a poll
// that finds the program waiting sleeps until the next input event, so an
// idle tab uses no processor time.
#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/desktop.h"
#include "platform/font.h"
#include "platform/platform_state.h"
#include "platform/web.h"

// The page's side (web/quillora-page.js keeps Module.quilloraPage).
EM_JS(void, web_open_screen, (), { Module.quilloraPage.openScreen(); });
EM_JS(void, web_close_screen, (), { Module.quilloraPage.closeScreen(); });
EM_JS(void, web_draw, (const uint32_t* pixels), {
    Module.quilloraPage.draw(HEAPU8.subarray(pixels, pixels + 640 * 480 * 4));
});
EM_JS(void, web_cursor, (int visible, int x, int y), { Module.quilloraPage.cursor(visible, x, y); });
EM_JS(int, web_next_event, (int* out), {
    const e = Module.quilloraPage.takeEvent();
    if (!e) return 0;
    HEAP32[out >> 2] = e[1];
    HEAP32[(out >> 2) + 1] = e[2];
    HEAP32[(out >> 2) + 2] = e[3];
    return e[0];
});
EM_JS(int, web_dropped_name, (char* out, int size), {
    const name = Module.quilloraPage.takeDroppedName();
    if (!name || lengthBytesUTF8(name) >= size) return 0;
    stringToUTF8(name, out, size);
    return 1;
});
EM_ASYNC_JS(void, web_wait_for_input, (int milliseconds, int quiet), {
    await Module.quilloraPage.waitForInput(milliseconds, quiet);
});
EM_ASYNC_JS(void, web_yield, (), { await Module.quilloraPage.yieldNow(); });
EM_ASYNC_JS(uint8_t*, web_decode_in_browser, (const uint8_t* bytes, size_t size, uint32_t* size_out), {
    const picture = await Module.quilloraPage.decodePicture(HEAPU8.slice(bytes, bytes + size));
    if (!picture) return 0;
    const p = _malloc(picture.rgba.length);
    if (!p) return 0;
    HEAPU8.set(picture.rgba, p);
    HEAPU32[size_out >> 2] = picture.width;
    HEAPU32[(size_out >> 2) + 1] = picture.height;
    return p;
});
EM_JS(void, web_show_job, (const char* folder, const char* job), {
    Module.quilloraPage.showJob(UTF8ToString(folder), UTF8ToString(job));
});

namespace platform {

namespace {

// What the page's queue holds (the same numbers in quillora-page.js).
enum PageEvent { EVENT_KEY_CODE = 1, EVENT_KEY_CHAR = 2, EVENT_MOVE = 3, EVENT_PRESS = 4, EVENT_RELEASE = 5,
                 EVENT_WHEEL = 6, EVENT_DROP = 7 };
constexpr int MODIFIER_CTRL = 2, MODIFIER_ALT = 4;  // bit 1 is Shift

constexpr double FRAME_MS = 16;           // the browser's turn at least this often
constexpr int WAIT_MS = 1000;             // a quiet wait; any input ends it sooner
constexpr int WAIT_AFTER_DRAWING_MS = 16; // a wait right after drawing
constexpr const char* JOB_FOLDER = "/tmp/quillora-job";

struct MouseChange {
    int kind, x, y, bit;
};

struct Page {
    bool open = false;
    double last_yield = 0;
    double last_present = 0;
    std::deque<MouseChange> mouse_events;  // applied one button change per read
    int key_only_polls = 0;
    uint32_t polls = 0;
    double streak_start = 0;
    uint64_t streak_moves = 0;
    bool cursor_shown = false;
    int cursor_x = -1, cursor_y = -1;
    bool drawn_since_wait = true;
    bool input_since_wait = true;  // page events taken since the last wait began
    long long printer_seen = -1;  // bytes of the printer file already shown
    JobPictureMaker job_maker = nullptr;
    uint32_t pixels[SCREEN_WIDTH * SCREEN_HEIGHT];
};

Page page;

uint32_t rgba_of_level(const uint8_t* levels) {
    auto c = [](uint8_t v) { return uint32_t((v * 255 + 31) / 63); };
    return 0xFF000000u | c(levels[2]) << 16 | c(levels[1]) << 8 | c(levels[0]);
}

void render_graphics() {
    uint32_t lut[COLOUR_COUNT];
    for (int i = 0; i < COLOUR_COUNT; ++i) lut[i] = rgba_of_level(detail::state.palette[i]);
    const uint8_t* screen = detail::state.screen;
    for (int i = 0; i < SCREEN_WIDTH * SCREEN_HEIGHT; ++i) page.pixels[i] = lut[screen[i] & 15];
}

// The text screen: 80 x 30 cells, white on black.
void render_text() {
    std::fill(std::begin(page.pixels), std::end(page.pixels), 0xFF000000u);
    const std::vector<std::string>& lines = detail::state.text_screen;
    for (int row = 0; row < int(lines.size()) && row < detail::TEXT_ROWS; ++row) {
        const std::string& s = lines[row];
        for (int col = 0; col < int(s.size()) && col < detail::TEXT_COLUMNS; ++col) {
            const unsigned char* glyph = font_8x16[static_cast<unsigned char>(s[col])];
            for (int r = 0; r < 16; ++r)
                for (int k = 0; k < 8; ++k)
                    if (glyph[r] & (0x80 >> k))
                        page.pixels[(row * 16 + r) * SCREEN_WIDTH + col * 8 + k] = 0xFFFFFFFFu;
        }
    }
}

void update_cursor() {
    const detail::State& s = detail::state;
    const bool shown = s.cursor_visible && s.graphics;
    if (shown == page.cursor_shown && (!shown || (s.mouse_x == page.cursor_x && s.mouse_y == page.cursor_y)))
        return;
    page.cursor_shown = shown;
    page.cursor_x = s.mouse_x;
    page.cursor_y = s.mouse_y;
    web_cursor(shown, s.mouse_x, s.mouse_y);
}

void present() {
    if (detail::state.graphics) render_graphics();
    else render_text();
    web_draw(page.pixels);
    update_cursor();
    page.drawn_since_wait = true;
    detail::state.screen_changed = false;
    page.last_present = emscripten_get_now();
}

uint16_t key_of_char(int c, int modifiers) {
    const uint16_t code = detail::key_for_char(static_cast<unsigned char>(c));
    if (modifiers & MODIFIER_ALT) return uint16_t(code & 0xFF00);
    if ((modifiers & MODIFIER_CTRL) && std::isalpha(c)) return uint16_t((code & 0xFF00) | (c & 0x1F));
    return code;
}

// Everything the page has queued: keys into the key buffer, mouse changes
// into their own queue.
void take_page_events() {
    int e[3];
    while (int kind = web_next_event(e)) {
        page.input_since_wait = true;
        switch (kind) {
            case EVENT_KEY_CODE: detail::push_key(uint16_t(e[0])); break;
            case EVENT_KEY_CHAR:
                if (uint16_t code = key_of_char(e[0], e[1])) detail::push_key(code);
                break;
            case EVENT_WHEEL:
                if (uint16_t code = wheel_key(e[0], e[1], e[2] != 0)) detail::push_key(code);
                break;
            case EVENT_DROP: {
                // A file dropped on the canvas, copied into the working folder.
                char name[1024];
                if (web_dropped_name(name, sizeof name)) detail::state.dropped_files.push_back(name);
                break;
            }
            default: page.mouse_events.push_back(MouseChange{kind, e[0], e[1], e[2]}); break;
        }
    }
}

void give_turn() {
    if (detail::state.screen_changed) present();
    web_yield();
    page.last_yield = emscripten_get_now();
    take_page_events();
}

long long file_size(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return st.st_size;
}

bool copy_range(const std::string& from, long long start, long long end, const std::string& to) {
    std::FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) return false;
    std::FILE* out = std::fopen(to.c_str(), "wb");
    bool ok = out && std::fseek(in, long(start), SEEK_SET) == 0;
    std::vector<char> buffer(64 * 1024);
    for (long long left = end - start; ok && left > 0;) {
        const size_t want = size_t(std::min<long long>(left, (long long)buffer.size()));
        const size_t got = std::fread(buffer.data(), 1, want, in);
        ok = got == want && std::fwrite(buffer.data(), 1, got, out) == got;
        left -= (long long)got;
    }
    std::fclose(in);
    if (out && std::fclose(out) != 0) ok = false;
    return ok;
}

}  // namespace

void set_job_picture_maker(JobPictureMaker maker) { page.job_maker = maker; }

bool web_decode_picture(const uint8_t* bytes, size_t size, uint32_t& width, uint32_t& height,
                        std::vector<uint8_t>& rgba) {
    uint32_t dimensions[2] = {0, 0};
    uint8_t* pixels = web_decode_in_browser(bytes, size, dimensions);
    if (!pixels) return false;
    width = dimensions[0];
    height = dimensions[1];
    rgba.assign(pixels, pixels + size_t(width) * height * 4);
    std::free(pixels);
    page.last_yield = emscripten_get_now();
    return true;
}

namespace detail {

bool window_open(std::string&) {
    page.mouse_events.clear();
    page.cursor_shown = false;
    page.printer_seen = file_size(state.options.printer_path);
    web_open_screen();
    state.screen_changed = true;
    present();
    page.open = true;
    page.last_yield = emscripten_get_now();
    return true;
}

void window_close() {
    if (!page.open) return;
    present();
    web_close_screen();
    page.open = false;
}

// The page's title takes the window's.
void window_set_title(const char* title) { emscripten_set_window_title(title); }

void window_pump() {
    if (!page.open) return;
    take_page_events();
    // The clock is a call out to the browser: a long operation polls once a
    // row, and every 16th poll is often enough to find the frame's end.
    if ((++page.polls & 15) == 0 && emscripten_get_now() - page.last_yield >= FRAME_MS) give_turn();
}

// Motion up to and including the first button change, so that a quick click
// (press and release in one batch) is still seen by two reads.
bool window_mouse_step() {
    bool changed = false;
    while (!page.mouse_events.empty()) {
        const MouseChange e = page.mouse_events.front();
        page.mouse_events.pop_front();
        changed = true;
        state.mouse_x = e.x;
        state.mouse_y = e.y;
        if (state.cursor_visible) state.screen_changed = true;
        clamp_pointer();
        if (e.kind == EVENT_MOVE) continue;
        if (e.kind == EVENT_PRESS) state.buttons |= e.bit;
        else state.buttons &= ~e.bit;
        break;
    }
    return changed;
}

void window_present_if_due(bool waiting) {
    if (!page.open || !state.screen_changed) return;
    if (!waiting && emscripten_get_now() - page.last_present < FRAME_MS) return;
    present();
}

void window_fetch() {
    if (page.open) take_page_events();
}

// Sleeps until the page has input (or a while has passed). "Quiet" tells
// the page (and a test driving it) that the program has settled: since the
// last wait nothing was drawn and no input taken, and none is left to take.
// A wait that is not quiet is short: the program may be between taking
// input and showing what it did.
void window_wait(int) {
    if (!page.open) return;
    page.key_only_polls = 0;
    const bool drawn = page.drawn_since_wait || state.screen_changed || page.input_since_wait;
    if (state.screen_changed) present();
    update_cursor();
    page.drawn_since_wait = false;
    page.input_since_wait = false;
    const bool quiet = !drawn && state.keys.empty() && page.mouse_events.empty();
    web_wait_for_input(drawn ? WAIT_AFTER_DRAWING_MS : WAIT_MS, quiet);
    page.last_yield = emscripten_get_now();
    take_page_events();
}

bool key_streak_is_waiting(uint64_t elapsed_ms, uint64_t store_moves_during) {
    return elapsed_ms < 2 && store_moves_during == 0;
}

// A loop polling only the keyboard in a tight spin is waiting for a key:
// let it sleep.
void window_key_idle() {
    if (!page.open) return;
    if (page.key_only_polls++ == 0) {
        page.streak_start = emscripten_get_now();
        page.streak_moves = state.store_moves;
    }
    if (page.key_only_polls < 256) return;
    const double now = emscripten_get_now();
    if (key_streak_is_waiting(uint64_t(now - page.streak_start), state.store_moves - page.streak_moves))
        window_wait(0);
    page.key_only_polls = 0;
}

// The page cannot move the real pointer; the program's own cursor moves.
void window_warp(int, int) {}

// A scripted drop arrives as a drop on the canvas would.
void window_drop(const std::string& path) { state.dropped_files.push_back(path); }

void web_job_ended() {
    const std::string& path = state.options.printer_path;
    if (path.empty() || path[0] == '|') return;
    const long long size = file_size(path);
    if (page.printer_seen < 0 || size < page.printer_seen) page.printer_seen = 0;
    const long long start = page.printer_seen;
    page.printer_seen = size;
    if (size == start || !page.job_maker) return;
    ::mkdir(JOB_FOLDER, 0755);
    const std::string job = std::string(JOB_FOLDER) + "/JOB.PRN";
    if (!copy_range(path, start, size, job)) return;
    page.job_maker(job, std::string(JOB_FOLDER) + "/page.png");
    web_show_job(JOB_FOLDER, path.c_str());
}

}  // namespace detail

}  // namespace platform
