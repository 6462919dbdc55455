// The real program in a real window: under Xvfb, driven by xdotool, from the
// title screen through File > Exit > Yes. Skipped where Xvfb or xdotool is
// missing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/e2e.h"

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

struct Xserver {
    std::string display;
    pid_t pid = -1;
    ~Xserver() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            wait_for(pid, 5000ms);
        }
    }
    bool start(const fs::path& log) {
        for (int n = 97; n < 160 && display.empty(); ++n)
            if (!fs::exists("/tmp/.X" + std::to_string(n) + "-lock") &&
                !fs::exists("/tmp/.X11-unix/X" + std::to_string(n)))
                display = ":" + std::to_string(n);
        if (display.empty()) return false;
        pid = spawn({"Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, display, {}, log);
        fs::path socket = "/tmp/.X11-unix/X" + display.substr(1);
        for (int i = 0; i < 200; ++i) {
            if (fs::exists(socket)) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
};

TEST(Window, FileExitYesEndsWithCodeZeroAtTheMainMenu) {
    if (!have("Xvfb") || !have("xdotool")) GTEST_SKIP() << "Xvfb or xdotool not installed";
    fs::path folder = fs::absolute("window_runs/file_exit_yes");
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const char* f : e2e::DEFAULT_FILES) fs::copy_file(fs::path(QUILLORA_SOURCE_DIR) / "data" / f, folder / f);

    Xserver x;
    ASSERT_TRUE(x.start(folder / "xvfb.txt")) << "Xvfb did not start";
    pid_t app = spawn({QUILLORA_BINARY, "--scale", "1", "--screenshot", "shot.png"}, x.display, folder,
                      folder / "stderr.txt");
    ASSERT_GT(app, 0);

    auto xdo = [&](const std::string& args) {
        std::string command = "DISPLAY=" + x.display + " timeout 20 xdotool " + args + " >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    };
    bool found = xdo("search --sync --name Quillora");
    if (found) {
        xdo("search --name Quillora windowfocus --sync");
        std::this_thread::sleep_for(1500ms);  // start-up done, waiting on the title screen
        xdo("key Return");
        std::this_thread::sleep_for(700ms);
        // Press on an item and release on the menu line: File, Exit, Yes.
        for (const char* at : {"24 8", "176 8", "28 8"}) {
            xdo(std::string("search --name Quillora mousemove --window %1 ") + at);
            std::this_thread::sleep_for(300ms);
            xdo("click 1");
            std::this_thread::sleep_for(700ms);
        }
    }
    int code = wait_for(app, 20000ms);
    ASSERT_TRUE(found) << "the window did not appear";
    EXPECT_EQ(code, 0);

    e2e::Shot shot;
    ASSERT_TRUE(e2e::read_shot(folder / "shot.png", shot));
    // The menu line (rows 0..15): the black bar with text on it.
    int bar = 0, other = 0;
    for (int y = 0; y < 16; ++y)
        for (int x2 = 0; x2 < 640; ++x2) (shot.at(x2, y) == 15 ? bar : other)++;
    EXPECT_GT(bar, 640 * 16 / 2);
    EXPECT_GT(other, 0);
}

}  // namespace
