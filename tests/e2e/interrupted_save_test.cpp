// A save interrupted by SIGINT, SIGTERM or SIGHUP: the real program, saving
// over an existing file, receives the signal once everything is written and
// before the rename. The run ends by that signal, the old file is as it was
// and no temporary file is left.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/e2e.h"
#include "support/pcx_file.h"

namespace {

using e2e::Folder;

const std::string FILE_MENU = "click 24 8\n";
const std::string LOAD_NEW = FILE_MENU + "click 24 8\nclick 24 8\nclick 24 8\n";
const std::string SAVE_IMAGE = FILE_MENU + "click 80 8\nclick 24 8\n";
const std::string YES = "click 28 8\n";
// A.PCX is the first name of the list (line 0).
const std::string PICK_FIRST = "click 60 86\nkey Enter\n";

// A small gray PCX file: pixel i of the file's order is gray i * 7.
std::string small_pcx(int width, int depth) {
    return fixture::gray_file(width, depth, [=](int x, int y) { return ((y * width + x) * 7) & 0xFF; });
}

// Runs the program with the signal sent at the sync of the save; returns
// the wait status. The child starts with the three signals at their
// defaults, whatever the test runner left ignored.
int run_interrupted(const Folder& f, const std::string& script, int number) {
    f.write("script.txt", script);
    const std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (int s : {SIGINT, SIGTERM, SIGHUP}) ::signal(s, SIG_DFL);
        if (::chdir(f.path.c_str()) != 0) ::_exit(120);
        const int in = ::open("/dev/null", O_RDONLY);
        const int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || err < 0) ::_exit(121);
        ::dup2(in, 0);
        ::dup2(err, 2);
        // The sanitizer runtime would insist on coming first.
        const std::string options = (asan.empty() ? "" : asan + ":") + "verify_asan_link_order=0";
        ::setenv("ASAN_OPTIONS", options.c_str(), 1);
        ::setenv("LD_PRELOAD", QUILLORA_SIGNAL_ON_SYNC_LIBRARY, 1);
        ::setenv("QUILLORA_SIGNAL_ON_SYNC", std::to_string(number).c_str(), 1);
        ::execl(QUILLORA_BINARY, QUILLORA_BINARY, "--headless", "--script", "script.txt",
                static_cast<char*>(nullptr));
        ::_exit(122);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

struct Case {
    const char* name;
    int number;
};

class InterruptedSave : public ::testing::TestWithParam<Case> {};

TEST_P(InterruptedSave, EndsTheRunAndKeepsTheOldFile) {
    const Case& c = GetParam();
    Folder f;
    f.write("A.PCX", small_pcx(40, 20));
    const std::string old_bytes = "the older file";
    f.write("OLD.PCX", old_bytes);
    const std::string script = std::string(e2e::PAST_TITLE) + LOAD_NEW + PICK_FIRST + SAVE_IMAGE +
                               "click 60 8\n" + YES + "type OLD\nkey Enter\n";
    const int status = run_interrupted(f, script, c.number);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended with "
                                     << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << ": "
                                     << f.read("stderr.txt");
    EXPECT_EQ(WTERMSIG(status), c.number);
    EXPECT_EQ(f.read("OLD.PCX"), old_bytes);
    int hidden = 0;
    for (const auto& e : std::filesystem::directory_iterator(f.path))
        hidden += e.path().filename().string()[0] == '.';
    EXPECT_EQ(hidden, 0) << "a temporary file was left";
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedSave,
                         ::testing::Values(Case{"SIGINT", SIGINT}, Case{"SIGTERM", SIGTERM},
                                           Case{"SIGHUP", SIGHUP}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Without the signal the same script saves: the test above fails for the
// right reason.
TEST(InterruptedSaveControl, TheSameSaveWithoutASignalReplacesTheFile) {
    Folder f;
    f.write("A.PCX", small_pcx(40, 20));
    f.write("OLD.PCX", "the older file");
    const std::string script = std::string(e2e::PAST_TITLE) + LOAD_NEW + PICK_FIRST + SAVE_IMAGE +
                               "click 60 8\n" + YES + "type OLD\nkey Enter\n";
    const e2e::Result r = e2e::run(f, script + "wait\nexit\n");
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    const std::string saved = f.read("OLD.PCX");
    ASSERT_GT(saved.size(), 128u + 769u);
    EXPECT_EQ(saved[0], 10);
}

}  // namespace
