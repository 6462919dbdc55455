// The real program in a real window: under Xvfb, driven by xdotool with the
// mouse and the keyboard, from the title screen to File > Exit > Yes.
// Skipped where Xvfb or xdotool is missing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/e2e.h"
#include "support/gray_pcx.h"
#include "support/pcx_file.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool have(const char* program) {
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// Starts argv in folder with DISPLAY set; standard error to stderr_path.
pid_t spawn(const std::vector<std::string>& args, const std::string& display, const fs::path& folder,
            const fs::path& stderr_path) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    setenv("DISPLAY", display.c_str(), 1);
    // In a sanitizer build, the display libraries (D-Bus, the GL driver) leave
    // small allocations behind at exit that are not ours; the headless tests
    // still check the program itself for leaks.
    std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    setenv("ASAN_OPTIONS", (asan.empty() ? "" : asan + ":").append("detect_leaks=0").c_str(), 1);
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(127);
    FILE* err = std::fopen(stderr_path.c_str(), "w");
    if (err) dup2(fileno(err), 2);
    FILE* null = std::fopen("/dev/null", "r+");
    if (null) {
        dup2(fileno(null), 0);
        dup2(fileno(null), 1);
    }
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

// Waits up to limit for pid to end; kills it after that. -1 when killed.
int wait_for(pid_t pid, std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(50ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

// CPU time used so far by pid, in clock ticks (-1 when it is gone).
long cpu_ticks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t paren = text.rfind(')');
    if (paren == std::string::npos) return -1;
    std::istringstream fields(text.substr(paren + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    return utime + stime;
}

// The state letter of pid's main thread ('R' running or waiting for a
// processor, 'S' asleep), or 0 when it is gone.
char process_state(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t paren = text.rfind(')');
    return paren == std::string::npos || paren + 2 >= text.size() ? 0 : text[paren + 2];
}

// Waits (bounded) until pid has used next to no CPU for half a second and
// is asleep at each look: it is then waiting for input, so what we send
// next cannot be flushed away as typed ahead while it is still busy. On a
// loaded machine a busy program may get no processor for a while, which
// looks like no CPU used; it is runnable then, not asleep.
void wait_until_idle(pid_t pid) {
    auto end = std::chrono::steady_clock::now() + 20s;
    long last = cpu_ticks(pid);
    int quiet = 0;
    while (quiet < 5 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(100ms);
        long now = cpu_ticks(pid);
        if (now < 0) return;
        quiet = now - last <= 1 && process_state(pid) == 'S' ? quiet + 1 : 0;
        last = now;
    }
}

struct Xserver {
    std::string display;
    pid_t pid = -1;
    ~Xserver() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            wait_for(pid, 5000ms);
        }
    }
    // Xvfb chooses a free display itself and tells us its number through a
    // pipe, so that tests running side by side never share one.
    bool start(const fs::path& log) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            FILE* err = std::fopen(log.c_str(), "w");
            if (err) {
                dup2(fileno(err), 1);
                dup2(fileno(err), 2);
            }
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c;
        // Bounded: Xvfb writes the number once it listens, or dies and closes the pipe.
        while (read(fds[0], &c, 1) == 1 && c != '\n' && number.size() < 8) number += c;
        close(fds[0]);
        if (number.empty()) return false;
        display = ":" + number;
        return true;
    }
};

// A window manager on the test's X server, for what only one can do (full
// screen); stopped with the test.
struct WindowManager {
    pid_t pid = -1;
    ~WindowManager() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            wait_for(pid, 5000ms);
        }
    }
    // Returns once the manager has announced itself on the root window
    // (bounded), so that it manages the program's window from the start.
    // On a busy machine the manager now and then fails to open a display
    // that has just come up and ends at once: it is started again then.
    bool start(const std::string& display, const fs::path& log) {
        const std::string check = "DISPLAY=" + display +
                                  " xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'";
        for (int attempt = 0; attempt < 5; ++attempt) {
            pid = spawn({"evilwm", "-fn", "fixed"}, display, {}, log);
            for (int i = 0; i < 200; ++i) {
                if (std::system(check.c_str()) == 0) return true;
                if (waitpid(pid, nullptr, WNOHANG) == pid) break;  // ended: start it again
                std::this_thread::sleep_for(50ms);
            }
            if (waitpid(pid, nullptr, WNOHANG) == 0) return false;  // running, never announced
            pid = -1;
            std::this_thread::sleep_for(200ms);
        }
        return false;
    }
};

// The program in a window under its own X server, past the title screen.
class Window : public ::testing::Test {
protected:
    fs::path folder;
    Xserver x;
    WindowManager wm;
    pid_t app = -1;
    bool found = false;

    // What the program is started with; a test may add to it.
    virtual std::vector<std::string> arguments() {
        return {QUILLORA_BINARY, "--scale", "1", "--screenshot", "shot.png"};
    }
    virtual bool needs_window_manager() { return false; }
    virtual void prepare_folder() {}

    void SetUp() override {
        if (!have("Xvfb") || !have("xdotool")) GTEST_SKIP() << "Xvfb or xdotool not installed";
        if (needs_window_manager() && (!have("evilwm") || !have("xprop")))
            GTEST_SKIP() << "evilwm or xprop not installed";
        folder = fs::absolute(fs::path("window_runs") /
                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const char* f : e2e::DEFAULT_FILES)
            fs::copy_file(fs::path(QUILLORA_SOURCE_DIR) / "data" / f, folder / f);
        prepare_folder();
        ASSERT_TRUE(x.start(folder / "xvfb.txt")) << "Xvfb did not start";
        if (needs_window_manager()) {
            ASSERT_TRUE(wm.start(x.display, folder / "wm.txt")) << "no window manager";
        }
        app = spawn(arguments(), x.display, folder, folder / "stderr.txt");
        ASSERT_GT(app, 0);
        found = xdo("search --sync --name Quillora");
        if (!found) return;
        xdo("search --name Quillora windowfocus --sync");
        wait_until_idle(app);  // start-up done, waiting on the title screen
        xdo("key Return");
        wait_until_idle(app);
    }
    void TearDown() override {
        if (app > 0) wait_for(app, 1000ms);
    }
    bool xdo(const std::string& args) {
        std::string command = "DISPLAY=" + x.display + " timeout 20 xdotool " + args + " >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }
    // The size of the program's window as the X server has it.
    std::pair<int, int> window_size() {
        const std::string command = "DISPLAY=" + x.display +
                                    " timeout 20 xdotool search --name Quillora getwindowgeometry --shell";
        std::pair<int, int> size{-1, -1};
        FILE* p = popen(command.c_str(), "r");
        if (!p) return size;
        char line[128];
        while (std::fgets(line, sizeof line, p)) {
            std::sscanf(line, "WIDTH=%d", &size.first);
            std::sscanf(line, "HEIGHT=%d", &size.second);
        }
        pclose(p);
        return size;
    }
    // Presses and releases the left button at (x, y) of the window.
    void click_at(int x_in_window, int y_in_window) {
        xdo("search --name Quillora mousemove --window %1 " + std::to_string(x_in_window) + " " +
            std::to_string(y_in_window));
        std::this_thread::sleep_for(300ms);
        xdo("click 1");
        wait_until_idle(app);
    }
    // File, Exit, Yes by the mouse with the screen drawn at scale from
    // (left, top) of the window.
    void exit_by_mouse(int scale, int left, int top) {
        for (auto [sx, sy] : {std::pair{24, 8}, {176, 8}, {28, 8}})
            click_at(left + scale * sx + scale / 2, top + scale * sy + scale / 2);
    }
    // Ends the run (bounded) and checks it ended with code 0 at the main menu
    // line or one of its submenus: rows 0..15 mostly the black bar, with text.
    void expect_clean_end_at_menu_line() {
        int code = wait_for(app, 20000ms);
        app = -1;
        ASSERT_TRUE(found) << "the window did not appear";
        EXPECT_EQ(code, 0);
        e2e::Shot shot;
        ASSERT_TRUE(e2e::read_shot(folder / "shot.png", shot));
        int bar = 0, other = 0;
        for (int y = 0; y < 16; ++y)
            for (int x2 = 0; x2 < 640; ++x2) (shot.at(x2, y) == 15 ? bar : other)++;
        EXPECT_GT(bar, 640 * 16 / 2);
        EXPECT_GT(other, 0);
    }
};

TEST_F(Window, FileExitYesEndsWithCodeZero) {
    if (found) {
        // Press on an item and release on the menu line: File, Exit, Yes.
        for (const char* at : {"24 8", "176 8", "28 8"}) {
            xdo(std::string("search --name Quillora mousemove --window %1 ") + at);
            std::this_thread::sleep_for(300ms);
            xdo("click 1");
            wait_until_idle(app);
        }
    }
    expect_clean_end_at_menu_line();
}

TEST_F(Window, AskingTheProgramToQuitEndsItLikeExit) {
    // A quit request from the session (SDL turns SIGTERM into one, as it does
    // the window's close button) ends the run with code 0.
    if (found) kill(app, SIGTERM);
    expect_clean_end_at_menu_line();
}

TEST_F(Window, KeysWorkTheMenusAndTheNamePrompt) {
    // File > Save > Curve > Remap_Gray by the arrow keys and Enter, a name
    // typed with a capital, a wrong letter taken back, an underscore and a
    // digit, then File > Exit > Yes. Each key waits until the program is
    // waiting again, since a menu discards keys typed ahead of it.
    if (found) {
        for (const char* key : {"Right", "Return", "Right", "Right", "Return", "Right", "Right",
                                "Return", "Right", "Return", "shift+a", "b", "x", "BackSpace",
                                "shift+minus", "9", "Return", "Right", "Return", "Left", "Return",
                                "Right", "Return"}) {
            xdo(std::string("key ") + key);
            wait_until_idle(app);
        }
    }
    expect_clean_end_at_menu_line();
    std::ifstream saved(folder / "Ab_9.MAP", std::ios::binary);
    std::ifstream identity(folder / "DEFAULT.MAP", std::ios::binary);
    ASSERT_TRUE(saved.good()) << "no file Ab_9.MAP was saved";
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}),
              std::string(std::istreambuf_iterator<char>(identity), {}));
}

// Brightness (0..1) of a rectangle of the program's window, read back from
// the X server.
double window_brightness(const std::string& display, const fs::path& folder, const char* crop) {
    const fs::path picture = folder / "window.png";
    std::string command = "DISPLAY=" + display +
                          " sh -c 'import -window \"$(xdotool search --name Quillora | head -1)\" " +
                          picture.string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return -1;
    command = "convert " + picture.string() + " -crop " + crop + " -format '%[fx:mean]' info: > " +
              (folder / "mean.txt").string();
    if (std::system(command.c_str()) != 0) return -1;
    std::ifstream in(folder / "mean.txt");
    double mean = -1;
    in >> mean;
    return mean;
}

TEST(WindowText, FatalMessagesShowOnTheTextScreenAndEndWithCodeOne) {
    if (!have("Xvfb") || !have("xdotool") || !have("import"))
        GTEST_SKIP() << "Xvfb, xdotool or ImageMagick not installed";
    const fs::path folder = fs::absolute(fs::path("window_runs") / "FatalMessages");
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const char* f : e2e::DEFAULT_FILES)
        if (std::string(f) != "DEFAULT.FIL")
            fs::copy_file(fs::path(QUILLORA_SOURCE_DIR) / "data" / f, folder / f);
    Xserver x;
    ASSERT_TRUE(x.start(folder / "xvfb.txt")) << "Xvfb did not start";
    pid_t app = spawn({QUILLORA_BINARY, "--scale", "1"}, x.display, folder, folder / "stderr.txt");
    ASSERT_GT(app, 0);
    auto xdo = [&](const std::string& args) {
        const std::string command =
            "DISPLAY=" + x.display + " timeout 20 xdotool " + args + " >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    };
    const bool found = xdo("search --sync --name Quillora");
    if (found) {
        xdo("search --name Quillora windowfocus --sync");
        wait_until_idle(app);  // the two lines are up and it waits for a key
        EXPECT_GT(window_brightness(x.display, folder, "640x32+0+0"), 0.02) << "no text on top";
        EXPECT_EQ(window_brightness(x.display, folder, "640x400+0+64"), 0.0) << "not a text screen";
        xdo("key Return");
    }
    const int code = wait_for(app, 20000ms);
    ASSERT_TRUE(found) << "the window did not appear";
    EXPECT_EQ(code, 1);
    std::ifstream err(folder / "stderr.txt");
    const std::string text((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("ERROR - File DEFAULT.FIL  Not Found\nPress any key to continue\n"),
              std::string::npos)
        << text;

    // Closing the window instead of pressing a key still ends a failed run.
    app = spawn({QUILLORA_BINARY, "--scale", "1"}, x.display, folder, folder / "stderr.txt");
    ASSERT_GT(app, 0);
    if (xdo("search --sync --name Quillora")) {
        wait_until_idle(app);
        kill(app, SIGTERM);
    }
    EXPECT_EQ(wait_for(app, 20000ms), 1);
}

// Resized to 1400 x 1000, the window shows the screen at scale 2 centred
// (60, 20 from the corner); clicks on the menu words still reach them.
TEST_F(Window, AResizedWindowKeepsThePointerOnTheScreenPixel) {
    if (found) {
        xdo("search --name Quillora windowsize --sync %1 1400 1000");
        wait_until_idle(app);
        EXPECT_EQ(window_size(), (std::pair{1400, 1000}));
        exit_by_mouse(2, 60, 20);
    }
    expect_clean_end_at_menu_line();
}

class FullScreenWindow : public Window {
protected:
    bool needs_window_manager() override { return true; }
};

// F11 fills the 1280 x 1024 display (the screen then drawn at scale 2, 32
// rows down) and the menus still answer the mouse there; Alt+Enter toggles
// too and brings the window back to its size.
TEST_F(FullScreenWindow, F11AndAltEnterToggleFullScreen) {
    if (found) {
        const std::pair<int, int> windowed = window_size();
        EXPECT_EQ(windowed, (std::pair{640, 480}));
        xdo("key F11");
        wait_until_idle(app);
        EXPECT_EQ(window_size(), (std::pair{1280, 1024}));
        xdo("key alt+Return");
        wait_until_idle(app);
        EXPECT_EQ(window_size(), windowed);
        xdo("key F11");
        wait_until_idle(app);
        EXPECT_EQ(window_size(), (std::pair{1280, 1024}));
        exit_by_mouse(2, 0, 32);
    }
    expect_clean_end_at_menu_line();
}

// An image opened from the command line whose pixels are white except where
// both the row and the column are 128 or more.
class WheelWindow : public Window {
protected:
    std::vector<std::string> arguments() override {
        auto a = Window::arguments();
        a.push_back("CORNER.PCX");
        return a;
    }
    void prepare_folder() override {
        // Gray 255 is white, 0 black.
        const std::string pcx =
            fixture::gray_file(1024, 1024, [](int col, int row) { return row >= 128 && col >= 128 ? 0 : 255; });
        std::ofstream(folder / "CORNER.PCX", std::ios::binary) << pcx;
    }
};

// Wheel down is PgDn (128 rows down), Shift + wheel down is Tab (128 columns
// right): only both bring the black corner to the window's top left.
TEST_F(WheelWindow, TheWheelScrollsAsTheScrollKeys) {
    if (found) {
        xdo("search --name Quillora mousemove --window %1 300 250");
        wait_until_idle(app);
        xdo("click 5");
        wait_until_idle(app);
        xdo("keydown shift click 5 keyup shift");
        wait_until_idle(app);
        exit_by_mouse(1, 0, 0);
    }
    expect_clean_end_at_menu_line();
    e2e::Shot shot;
    ASSERT_TRUE(e2e::read_shot(folder / "shot.png", shot));
    // The image window starts at (24, 68); ink 255 is shown as index 15.
    EXPECT_EQ(shot.at(40, 90), 15);
    EXPECT_EQ(shot.at(300, 300), 15);
}

// The window cannot be made smaller than the screen: its size hints say
// 640 x 480 at the least (a window manager keeps to them).
TEST_F(Window, TheWindowIsNeverSmallerThanTheScreen) {
    if (found) {
        if (!have("xprop")) GTEST_SKIP() << "xprop not installed";
        const std::string command = "DISPLAY=" + x.display +
                                    " sh -c 'xprop -id \"$(xdotool search --name Quillora | head -1)\" "
                                    "WM_NORMAL_HINTS' 2>/dev/null";
        std::string hints;
        if (FILE* p = popen(command.c_str(), "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, p)) hints += line;
            pclose(p);
        }
        EXPECT_NE(hints.find("minimum size: 640 by 480"), std::string::npos) << hints;
        exit_by_mouse(1, 0, 0);
    }
    expect_clean_end_at_menu_line();
}

// A file dropped on the window arrives as the window system's drop event
// (given here by the script, through the window's own event queue) and is
// opened as a new image at the main menu.
class DropWindow : public Window {
protected:
    std::vector<std::string> arguments() override {
        auto a = Window::arguments();
        a.insert(a.end(), {"--script", "drop.txt"});
        return a;
    }
    void prepare_folder() override {
        const std::string pcx = fixture::gray_file(100, 100, [](int, int) { return 0; });
        std::ofstream(folder / "black picture.pcx", std::ios::binary) << pcx;
        std::ofstream(folder / "drop.txt") << "key Enter\ndrop " << (folder / "black picture.pcx").string() << "\n";
    }
};

TEST_F(DropWindow, ADroppedFileOpensAsANewImage) {
    if (found) exit_by_mouse(1, 0, 0);
    expect_clean_end_at_menu_line();
    e2e::Shot shot;
    ASSERT_TRUE(e2e::read_shot(folder / "shot.png", shot));
    // Black (ink 255) in the image window's corner, white past the image.
    EXPECT_EQ(shot.at(30, 80), 15);
    EXPECT_EQ(shot.at(300, 300), 0);
}

// The same with a real drag and drop: the file dragged from another X
// client by the XDND protocol, as a file manager does.
class XdndWindow : public Window {
protected:
    void prepare_folder() override {
        const std::string pcx = fixture::gray_file(100, 100, [](int, int) { return 0; });
        std::ofstream(folder / "black picture%.pcx", std::ios::binary) << pcx;
    }
};

TEST_F(XdndWindow, AFileDraggedFromAnotherProgramOpensAsANewImage) {
#ifndef QUILLORA_XDND_DROP
    GTEST_SKIP() << "built without the X11 headers";
#else
    if (found) {
        const std::string command = "DISPLAY=" + x.display + " sh -c '\"" QUILLORA_XDND_DROP "\" " +
                                    "\"$(xdotool search --name Quillora | head -1)\" \"" +
                                    (folder / "black picture%.pcx").string() + "\"' >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << "the window did not take the drop";
        wait_until_idle(app);
        exit_by_mouse(1, 0, 0);
    }
    expect_clean_end_at_menu_line();
    e2e::Shot shot;
    ASSERT_TRUE(e2e::read_shot(folder / "shot.png", shot));
    EXPECT_EQ(shot.at(30, 80), 15);
    EXPECT_EQ(shot.at(300, 300), 0);
#endif
}

}  // namespace

// The window manager's close request with unsaved changes asks the File >
// Exit question: No goes on, Yes ends. Without changes the window closes at
// once. The request is the one the close button sends (WM_DELETE_WINDOW),
// sent by evilwm's own key for it, Ctrl+Alt+Escape (evilwm 1.4 here passes
// on nothing for wmctrl -c); wmctrl -l reads the window's title.
class CloseWindow : public Window {
protected:
    bool needs_window_manager() override { return true; }
    std::vector<std::string> arguments() override {
        auto a = Window::arguments();
        a.insert(a.end(), {"--script", "change.txt", "SMALL.PCX"});
        return a;
    }
    // The change comes from a script, so that no key of it can be lost.
    void prepare_folder() override {
        std::ofstream(folder / "SMALL.PCX", std::ios::binary)
            << e2e::gray_pcx_file(e2e::picture(40, 30, [](int px, int py) { return (px * 5 + py * 3) & 255; }));
        // File > Load > Image > Append, the one file: a change to the image.
        std::ofstream(folder / "change.txt") << (with_change ? "key Enter\nidle 50\nkey Right\nkey Enter\n"
                                                                "key Right\nkey Enter\nkey Right\nkey Enter\n"
                                                                "key Right\nkey Right\nkey Enter\nkey Down\n"
                                                                "key Enter\nidle 50\n"
                                                              : "key Enter\n");
    }
    bool with_change = true;
    void keys(std::initializer_list<const char*> names) {
        for (const char* key : names) {
            xdo(std::string("key ") + key);
            wait_until_idle(app);
        }
    }
    bool close_request() {
        const bool sent = xdo("search --name Quillora windowfocus --sync") && xdo("key ctrl+alt+Escape");
        std::this_thread::sleep_for(500ms);
        wait_until_idle(app);
        return sent;
    }
    bool running() { return waitpid(app, nullptr, WNOHANG) == 0; }
    // Waits (bounded) for a window of exactly this title.
    bool title_becomes(const std::string& title) {
        for (int i = 0; i < 200; ++i) {
            std::string out;
            FILE* p = popen(("DISPLAY=" + x.display + " timeout 20 wmctrl -l").c_str(), "r");
            if (!p) return false;
            char line[256];
            while (std::fgets(line, sizeof line, p)) out += line;
            pclose(p);
            if (out.find(" " + title + "\n") != std::string::npos) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
};

TEST_F(CloseWindow, UnsavedChangesAskFirstAndNoGoesOn) {
    if (!have("wmctrl")) GTEST_SKIP() << "wmctrl not installed";
    if (found) {
        ASSERT_TRUE(title_becomes("Quillora - SMALL.PCX *"));
        wait_until_idle(app);
        ASSERT_TRUE(close_request());
        EXPECT_TRUE(running()) << "closed without asking";
        keys({"Right", "Right", "Return"});  // No
        EXPECT_TRUE(running());
        ASSERT_TRUE(close_request());
        EXPECT_TRUE(running());
        keys({"Right", "Return"});  // Yes
    }
    expect_clean_end_at_menu_line();
}

class CloseCleanWindow : public CloseWindow {
protected:
    void prepare_folder() override {
        with_change = false;
        CloseWindow::prepare_folder();
    }
};

TEST_F(CloseCleanWindow, WithoutChangesTheWindowClosesAtOnce) {
    if (!have("wmctrl")) GTEST_SKIP() << "wmctrl not installed";
    if (found) {
        EXPECT_TRUE(title_becomes("Quillora - SMALL.PCX"));
        EXPECT_TRUE(close_request());
    }
    expect_clean_end_at_menu_line();
}
