// The SDL2 window backend: the screen array drawn at the largest whole scale
// that fits the window (which may be resized, maximised or made full screen
// with F11 or Alt+Enter), centred on black, pixels kept crisp; the cursor
// drawn over it at presentation (never into the array), keys mapped to BIOS
// scan/character codes, the wheel turned into the scroll keys, and the
// pointer kept as a virtual position in screen pixels. Every function here does nothing while no window is open,
// which is how the headless backend runs.
//
// Pointer: the virtual pointer follows the absolute position of the real
// one inside the drawn screen (divided by the scale), clamped to the program's
// limits. When the program moves the pointer, the real pointer is warped
// there too while it is over the window, so the two stay together.
#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "platform/desktop.h"
#include "platform/font.h"
#include "platform/keys.h"
#include "platform/platform_state.h"

namespace platform::detail {

namespace {

// SDL is loaded when a window is first opened, not linked: headless runs
// (scripts, tests, batch work) then start without loading it and the many
// libraries it needs, which would cost more than a small image's load.
#define SDL_FUNCTIONS(X) \
    X(SDL_CreateRenderer) X(SDL_CreateTexture) X(SDL_CreateWindow) X(SDL_DestroyRenderer) \
    X(SDL_DestroyTexture) X(SDL_DestroyWindow) X(SDL_GetCurrentVideoDriver) \
    X(SDL_GetDisplayBounds) X(SDL_GetDisplayUsableBounds) X(SDL_GetError) \
    X(SDL_GetMouseFocus) X(SDL_GetTicks64) X(SDL_GetWindowSize) X(SDL_Init) \
    X(SDL_PollEvent) X(SDL_Quit) X(SDL_RenderClear) X(SDL_RenderCopy) X(SDL_RenderPresent) \
    X(SDL_SetHint) X(SDL_ShowCursor) X(SDL_StopTextInput) X(SDL_UpdateTexture) \
    X(SDL_WaitEventTimeout) X(SDL_WarpMouseInWindow) X(SDL_GetRendererOutputSize) \
    X(SDL_SetRenderDrawColor) X(SDL_SetWindowFullscreen) X(SDL_GetWindowFlags) \
    X(SDL_SetWindowIcon) X(SDL_CreateRGBSurfaceWithFormatFrom) X(SDL_FreeSurface) \
    X(SDL_GetModState) X(SDL_SetWindowMinimumSize) X(SDL_free) X(SDL_strdup) X(SDL_PushEvent)

struct SdlApi {
#define SDL_MEMBER(name) decltype(&::name) name = nullptr;
    SDL_FUNCTIONS(SDL_MEMBER)
#undef SDL_MEMBER
};

SdlApi sdl;

bool load_sdl(std::string& error) {
    static void* library = nullptr;
    if (library) return true;
    void* handle = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        error = "the SDL2 library cannot be loaded (install libsdl2-2.0-0)";
        return false;
    }
    SdlApi api;
    bool complete = true;
#define SDL_RESOLVE(name) \
    api.name = reinterpret_cast<decltype(api.name)>(dlsym(handle, #name)); \
    complete = complete && api.name;
    SDL_FUNCTIONS(SDL_RESOLVE)
#undef SDL_RESOLVE
    if (!complete) {
        dlclose(handle);
        error = "the SDL2 library is too old";
        return false;
    }
    sdl = api;
    library = handle;
    return true;
}

constexpr uint64_t FRAME_MS = 16;  // at most about 60 presents a second

struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int scale = 1;
    uint64_t last_present = 0;
    uint64_t last_pump = 0;
    std::deque<SDL_Event> mouse_events;  // applied one button change per read
    int key_only_polls = 0;              // empty key polls since the last wait
    uint64_t streak_start = 0;
    uint64_t streak_moves = 0;           // state.store_moves when the streak began
    uint32_t pixels[SCREEN_WIDTH * SCREEN_HEIGHT];
};

Window win;

// The arrow cursor: 'X' black outline, '.' white body.
const char* CURSOR[] = {
    "X",          "XX",         "X.X",        "X..X",       "X...X",      "X....X",
    "X.....X",    "X......X",   "X.......X",  "X........X", "X.....XXXXX", "X..X..X",
    "X.X X..X",   "XX  X..X",   "X    X..X",  "     X..X",  "      XX",
};

uint32_t rgb_of_level(const uint8_t* levels) {
    auto c = [](uint8_t v) { return uint32_t((v * 255 + 31) / 63); };
    return 0xFF000000u | c(levels[0]) << 16 | c(levels[1]) << 8 | c(levels[2]);
}

void render_graphics() {
    uint32_t lut[COLOUR_COUNT];
    for (int i = 0; i < COLOUR_COUNT; ++i) lut[i] = rgb_of_level(state.palette[i]);
    for (int i = 0; i < SCREEN_WIDTH * SCREEN_HEIGHT; ++i) win.pixels[i] = lut[state.screen[i] & 15];
    if (!state.cursor_visible) return;
    for (int r = 0; r < int(sizeof CURSOR / sizeof *CURSOR); ++r)
        for (int k = 0; CURSOR[r][k]; ++k) {
            int x = state.mouse_x + k, y = state.mouse_y + r;
            if (x >= SCREEN_WIDTH || y >= SCREEN_HEIGHT || CURSOR[r][k] == ' ') continue;
            win.pixels[y * SCREEN_WIDTH + x] = CURSOR[r][k] == 'X' ? 0xFF000000u : 0xFFFFFFFFu;
        }
}

// The text screen: 80 x 30 cells, white on black.
void render_text() {
    std::fill(std::begin(win.pixels), std::end(win.pixels), 0xFF000000u);
    for (int row = 0; row < int(state.text_screen.size()) && row < TEXT_ROWS; ++row) {
        const std::string& s = state.text_screen[row];
        for (int col = 0; col < int(s.size()) && col < TEXT_COLUMNS; ++col) {
            const unsigned char* glyph = font_8x16[static_cast<unsigned char>(s[col])];
            for (int r = 0; r < 16; ++r)
                for (int k = 0; k < 8; ++k)
                    if (glyph[r] & (0x80 >> k))
                        win.pixels[(row * 16 + r) * SCREEN_WIDTH + col * 8 + k] = 0xFFFFFFFFu;
        }
    }
}

// Where the screen goes in the window, in the renderer's pixels (which a
// high-density display may make more than the window's).
SDL_Rect screen_rect() {
    int w = SCREEN_WIDTH, h = SCREEN_HEIGHT;
    if (sdl.SDL_GetRendererOutputSize(win.renderer, &w, &h) != 0) sdl.SDL_GetWindowSize(win.window, &w, &h);
    const Viewport v = fit_screen(w, h);
    return SDL_Rect{v.x, v.y, v.width, v.height};
}

// The screen's place in window coordinates, the ones mouse events use.
Viewport window_viewport() {
    int w = 0, h = 0;
    sdl.SDL_GetWindowSize(win.window, &w, &h);
    return fit_screen(w, h);
}

void present() {
    if (state.graphics) render_graphics();
    else render_text();
    sdl.SDL_UpdateTexture(win.texture, nullptr, win.pixels, SCREEN_WIDTH * sizeof(uint32_t));
    sdl.SDL_SetRenderDrawColor(win.renderer, 0, 0, 0, 255);
    sdl.SDL_RenderClear(win.renderer);
    const SDL_Rect target = screen_rect();
    sdl.SDL_RenderCopy(win.renderer, win.texture, nullptr, &target);
    sdl.SDL_RenderPresent(win.renderer);
    state.screen_changed = false;
    win.last_present = sdl.SDL_GetTicks64();
}

struct ScanKey {
    SDL_Scancode scancode;
    char plain, shifted;
};

const ScanKey CHAR_KEYS[] = {
    {SDL_SCANCODE_1, '1', '!'},           {SDL_SCANCODE_2, '2', '@'},
    {SDL_SCANCODE_3, '3', '#'},           {SDL_SCANCODE_4, '4', '$'},
    {SDL_SCANCODE_5, '5', '%'},           {SDL_SCANCODE_6, '6', '^'},
    {SDL_SCANCODE_7, '7', '&'},           {SDL_SCANCODE_8, '8', '*'},
    {SDL_SCANCODE_9, '9', '('},           {SDL_SCANCODE_0, '0', ')'},
    {SDL_SCANCODE_MINUS, '-', '_'},       {SDL_SCANCODE_EQUALS, '=', '+'},
    {SDL_SCANCODE_LEFTBRACKET, '[', '{'}, {SDL_SCANCODE_RIGHTBRACKET, ']', '}'},
    {SDL_SCANCODE_SEMICOLON, ';', ':'},   {SDL_SCANCODE_APOSTROPHE, '\'', '"'},
    {SDL_SCANCODE_GRAVE, '`', '~'},       {SDL_SCANCODE_BACKSLASH, '\\', '|'},
    {SDL_SCANCODE_COMMA, ',', '<'},       {SDL_SCANCODE_PERIOD, '.', '>'},
    {SDL_SCANCODE_SLASH, '/', '?'},       {SDL_SCANCODE_KP_0, '0', '0'},
    {SDL_SCANCODE_KP_1, '1', '1'},        {SDL_SCANCODE_KP_2, '2', '2'},
    {SDL_SCANCODE_KP_3, '3', '3'},        {SDL_SCANCODE_KP_4, '4', '4'},
    {SDL_SCANCODE_KP_5, '5', '5'},        {SDL_SCANCODE_KP_6, '6', '6'},
    {SDL_SCANCODE_KP_7, '7', '7'},        {SDL_SCANCODE_KP_8, '8', '8'},
    {SDL_SCANCODE_KP_9, '9', '9'},        {SDL_SCANCODE_KP_PERIOD, '.', '.'},
};

// The BIOS code of a key press, 0 for keys the program has no use for.
uint16_t bios_code(const SDL_Keysym& key) {
    const bool shift = key.mod & KMOD_SHIFT;
    const bool ctrl = key.mod & KMOD_CTRL;
    const bool alt = key.mod & KMOD_ALT;
    switch (key.scancode) {
        case SDL_SCANCODE_ESCAPE: return KEY_ESC;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: return KEY_ENTER;
        case SDL_SCANCODE_BACKSPACE: return KEY_BACKSPACE;
        case SDL_SCANCODE_TAB: return shift ? KEY_SHIFT_TAB : KEY_TAB;
        case SDL_SCANCODE_SPACE: return KEY_SPACE;
        case SDL_SCANCODE_UP: return KEY_UP;
        case SDL_SCANCODE_DOWN: return KEY_DOWN;
        case SDL_SCANCODE_LEFT: return KEY_LEFT;
        case SDL_SCANCODE_RIGHT: return KEY_RIGHT;
        case SDL_SCANCODE_HOME: return KEY_HOME;
        case SDL_SCANCODE_END: return KEY_END;
        case SDL_SCANCODE_PAGEUP: return KEY_PGUP;
        case SDL_SCANCODE_PAGEDOWN: return KEY_PGDN;
        case SDL_SCANCODE_INSERT: return KEY_INSERT;
        case SDL_SCANCODE_DELETE: return KEY_DELETE;
        default: break;
    }
    // With NumLock off the keypad is a second set of arrows and page keys,
    // with the same codes (character 0).
    if (!(key.mod & KMOD_NUM)) {
        switch (key.scancode) {
            case SDL_SCANCODE_KP_8: return KEY_UP;
            case SDL_SCANCODE_KP_2: return KEY_DOWN;
            case SDL_SCANCODE_KP_4: return KEY_LEFT;
            case SDL_SCANCODE_KP_6: return KEY_RIGHT;
            case SDL_SCANCODE_KP_7: return KEY_HOME;
            case SDL_SCANCODE_KP_1: return KEY_END;
            case SDL_SCANCODE_KP_9: return KEY_PGUP;
            case SDL_SCANCODE_KP_3: return KEY_PGDN;
            case SDL_SCANCODE_KP_0: return KEY_INSERT;
            case SDL_SCANCODE_KP_PERIOD: return KEY_DELETE;
            case SDL_SCANCODE_KP_5: return 0;
            default: break;
        }
    }
    if (key.scancode >= SDL_SCANCODE_F1 && key.scancode <= SDL_SCANCODE_F10)
        return function_key(1 + (key.scancode - SDL_SCANCODE_F1));
    char c = 0;
    if (key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z) {
        c = char('a' + (key.scancode - SDL_SCANCODE_A));
        if (shift != bool(key.mod & KMOD_CAPS)) c = char(c - 'a' + 'A');
    } else {
        for (const ScanKey& k : CHAR_KEYS)
            if (k.scancode == key.scancode) c = shift ? k.shifted : k.plain;
    }
    if (!c) return 0;
    uint16_t code = key_for_char(static_cast<unsigned char>(c));
    if (alt) return uint16_t(code & 0xFF00);
    if (ctrl && std::isalpha(static_cast<unsigned char>(c))) return uint16_t((code & 0xFF00) | (c & 0x1F));
    return code;
}

// Window pixels to screen pixels, whatever size the window has now.
void pointer_from_window(int wx, int wy) {
    window_to_screen(window_viewport(), wx, wy, state.mouse_x, state.mouse_y);
    if (state.cursor_visible) state.screen_changed = true;
    clamp_pointer();
}

// F11 and Alt+Enter switch between the window and the whole display.
bool is_full_screen_toggle(const SDL_Keysym& key) {
    if (key.scancode == SDL_SCANCODE_F11) return true;
    const bool enter = key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER;
    return enter && (key.mod & KMOD_ALT);
}

void toggle_full_screen() {
    const bool full = sdl.SDL_GetWindowFlags(win.window) & SDL_WINDOW_FULLSCREEN;
    sdl.SDL_SetWindowFullscreen(win.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    state.screen_changed = true;
}

// Each notch of the wheel is one scroll key, as if typed; a flick of many
// notches is bounded by the key buffer, as typing is.
void wheel_keys(const SDL_MouseWheelEvent& wheel) {
    int vertical = wheel.y, horizontal = wheel.x;
    if (wheel.direction == SDL_MOUSEWHEEL_FLIPPED) vertical = -vertical, horizontal = -horizontal;
    const bool shift = sdl.SDL_GetModState() & KMOD_SHIFT;
    const int notches = std::min(KEY_BUFFER_SIZE, std::max(std::abs(vertical), std::abs(horizontal)));
    for (int i = 0; i < notches; ++i)
        if (uint16_t code = wheel_key(vertical, vertical ? 0 : horizontal, shift)) push_key(code);
}

// The window's icon: the sixteen gray levels of the palette, white to
// black, in a dark frame (the same picture as the desktop icon).
void set_icon() {
    static uint32_t pixels[32 * 32];
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            uint32_t v = 0x20;
            if (x >= 4 && x < 28 && y >= 4 && y < 28) v = uint32_t(255 - 17 * (((y - 4) / 6) * 4 + (x - 4) / 6));
            pixels[y * 32 + x] = 0xFF000000u | v << 16 | v << 8 | v;
        }
    if (SDL_Surface* icon = sdl.SDL_CreateRGBSurfaceWithFormatFrom(pixels, 32, 32, 32, 32 * 4,
                                                                   SDL_PIXELFORMAT_ARGB8888)) {
        sdl.SDL_SetWindowIcon(win.window, icon);
        sdl.SDL_FreeSurface(icon);
    }
}

int button_bit(uint8_t sdl_button) {
    if (sdl_button == SDL_BUTTON_LEFT) return 1;
    if (sdl_button == SDL_BUTTON_RIGHT) return 2;
    return 0;
}

}  // namespace

bool window_open(std::string& error) {
    if (!load_sdl(error)) return false;
    sdl.SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    sdl.SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The close button then gives only the window's close event, which the
    // program may ask about; a quit (SIGTERM, the session ending) stays a quit.
    sdl.SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (sdl.SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = sdl.SDL_GetError();
        return false;
    }
    // Without a display SDL falls back to drivers that show nothing; a
    // window nobody can see would wait for input for ever.
    const char* driver = sdl.SDL_GetCurrentVideoDriver();
    if (!driver || !std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy")) {
        error = "no display found";
        sdl.SDL_Quit();
        return false;
    }
    win.scale = state.options.scale;
    if (win.scale <= 0) {
        SDL_Rect usable{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
        if (sdl.SDL_GetDisplayUsableBounds(0, &usable) != 0) sdl.SDL_GetDisplayBounds(0, &usable);
        win.scale = std::max(1, std::min(usable.w / SCREEN_WIDTH, usable.h / SCREEN_HEIGHT));
    }
    win.window = sdl.SDL_CreateWindow("Quillora", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  SCREEN_WIDTH * win.scale, SCREEN_HEIGHT * win.scale,
                                  SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (win.window) set_icon();
    if (win.window) win.renderer = sdl.SDL_CreateRenderer(win.window, -1, 0);
    if (win.window && !win.renderer) win.renderer = sdl.SDL_CreateRenderer(win.window, -1, SDL_RENDERER_SOFTWARE);
    if (win.renderer)
        win.texture = sdl.SDL_CreateTexture(win.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                        SCREEN_WIDTH, SCREEN_HEIGHT);
    if (!win.texture) {
        error = sdl.SDL_GetError();
        window_close();
        return false;
    }
    sdl.SDL_StopTextInput();
    sdl.SDL_ShowCursor(SDL_DISABLE);  // the layer draws its own cursor
    state.screen_changed = true;
    present();
    // Smaller than the screen, rows of pixels would be dropped and the menus
    // could no longer be read. Set once the window is shown: X11 forgets a
    // minimum given before.
    sdl.SDL_SetWindowMinimumSize(win.window, SCREEN_WIDTH, SCREEN_HEIGHT);
    return true;
}

void window_close() {
    if (win.texture) sdl.SDL_DestroyTexture(win.texture);
    if (win.renderer) sdl.SDL_DestroyRenderer(win.renderer);
    if (win.window) {
        sdl.SDL_DestroyWindow(win.window);
        sdl.SDL_Quit();
    }
    win.texture = nullptr;
    win.renderer = nullptr;
    win.window = nullptr;
    win.mouse_events.clear();
}

void window_pump() {
    if (!win.window) return;
    // Asking the display server costs a system call or two; a program
    // polling in a loop gets its events at most a millisecond late.
    uint64_t now = sdl.SDL_GetTicks64();
    if (now == win.last_pump) return;
    win.last_pump = now;
    SDL_Event e;
    while (sdl.SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: state.quit_requested = true; break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) state.close_requested = true;
                else state.screen_changed = true;  // exposed, resized, restored: draw again
                break;
            case SDL_KEYDOWN:
                if (is_full_screen_toggle(e.key.keysym)) {
                    if (!e.key.repeat) toggle_full_screen();
                } else if (uint16_t code = bios_code(e.key.keysym)) {
                    push_key(code);
                }
                break;
            case SDL_MOUSEWHEEL: wheel_keys(e.wheel); break;
            case SDL_DROPFILE:
                if (e.drop.file) state.dropped_files.push_back(e.drop.file);
                sdl.SDL_free(e.drop.file);
                break;
            case SDL_MOUSEMOTION:
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: win.mouse_events.push_back(e); break;
            default: break;
        }
    }
}

// Motion up to and including the first button change, so that a quick click
// (press and release in one batch) is still seen by two reads.
bool window_mouse_step() {
    bool changed = false;
    while (!win.mouse_events.empty()) {
        SDL_Event e = win.mouse_events.front();
        win.mouse_events.pop_front();
        changed = true;
        if (e.type == SDL_MOUSEMOTION) {
            pointer_from_window(e.motion.x, e.motion.y);
            continue;
        }
        pointer_from_window(e.button.x, e.button.y);
        int bit = button_bit(e.button.button);
        if (e.type == SDL_MOUSEBUTTONDOWN) state.buttons |= bit;
        else state.buttons &= ~bit;
        break;
    }
    return changed;
}

void window_present_if_due(bool waiting) {
    if (!win.window || !state.screen_changed) return;
    if (!waiting && sdl.SDL_GetTicks64() - win.last_present < FRAME_MS) return;
    present();
}

void window_fetch() {
    if (!win.window) return;
    win.last_pump = 0;
    window_pump();
}

void window_wait(int milliseconds) {
    if (!win.window) return;
    win.key_only_polls = 0;
    sdl.SDL_WaitEventTimeout(nullptr, milliseconds);
    win.last_pump = 0;
    window_pump();
}

// A long operation polls the keyboard once per row of work; its rows can
// take well under a microsecond, but it moves store rows between polls and
// must never be put to sleep.
bool key_streak_is_waiting(uint64_t elapsed_ms, uint64_t store_moves_during) {
    return elapsed_ms < 2 && store_moves_during == 0;
}

// A loop polling only the keyboard in a tight spin is waiting for a key:
// let it sleep.
void window_key_idle() {
    if (!win.window) return;
    uint64_t now = sdl.SDL_GetTicks64();
    if (win.key_only_polls++ == 0) {
        win.streak_start = now;
        win.streak_moves = state.store_moves;
    }
    if (win.key_only_polls < 256) return;
    if (key_streak_is_waiting(now - win.streak_start, state.store_moves - win.streak_moves)) {
        if (state.screen_changed) present();
        window_wait(20);
    }
    win.key_only_polls = 0;
}

void window_drop(const std::string& path) {
    if (!win.window) return;
    SDL_Event e{};
    e.type = SDL_DROPFILE;
    e.drop.file = sdl.SDL_strdup(path.c_str());
    e.drop.windowID = 0;
    if (sdl.SDL_PushEvent(&e) != 1) sdl.SDL_free(e.drop.file);
    win.last_pump = 0;  // looked at by the next pump
}

void window_warp(int x, int y) {
    if (!win.window || sdl.SDL_GetMouseFocus() != win.window) return;
    int wx = 0, wy = 0;
    screen_to_window(window_viewport(), x, y, wx, wy);
    sdl.SDL_WarpMouseInWindow(win.window, wx, wy);
}

// Looked up on its own, in the library the window was opened with.
void window_set_title(const char* title) {
    if (!win.window) return;
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!library) return;
    using SetTitle = void (*)(SDL_Window*, const char*);
    if (auto set = reinterpret_cast<SetTitle>(dlsym(library, "SDL_SetWindowTitle"))) set(win.window, title);
    dlclose(library);
}

}  // namespace platform::detail
