// A save interrupted by a signal: the real program, saving over an existing
// file, receives the signal once everything is written and before the
// rename. The run ends by that signal, the old file is as it was and no
// temporary file is left; after SIGKILL, which nothing can catch, the next
// start removes the temporary. A file-size limit fails the save with the
// program's error instead of ending the run.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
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

// Runs the program with the signal sent at the sync of the save (none for
// 0), files limited to file_limit bytes when it is not 0; returns the wait
// status. The child starts with the signals at their defaults, whatever the
// test runner left ignored, and dumps no core.
int run_interrupted(const Folder& f, const std::string& script, int number, rlim_t file_limit = 0) {
    f.write("script.txt", script);
    // The sanitizer's own handlers would report SIGSEGV and SIGABRT and exit
    // rather than end by the signal.
    const std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXCPU, SIGABRT, SIGSEGV, SIGXFSZ})
            ::signal(s, SIG_DFL);
        const rlimit no_core{0, 0};
        ::setrlimit(RLIMIT_CORE, &no_core);
        if (::chdir(f.path.c_str()) != 0) ::_exit(120);
        const int in = ::open("/dev/null", O_RDONLY);
        const int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || err < 0) ::_exit(121);
        ::dup2(in, 0);
        ::dup2(err, 2);
        // The sanitizer runtime would insist on coming first.
        const std::string options = (asan.empty() ? "" : asan + ":") +
                                    "verify_asan_link_order=0:handle_segv=0:handle_abort=0";
        ::setenv("ASAN_OPTIONS", options.c_str(), 1);
        ::setenv("LD_PRELOAD", QUILLORA_SIGNAL_ON_SYNC_LIBRARY, 1);
        if (number) ::setenv("QUILLORA_SIGNAL_ON_SYNC", std::to_string(number).c_str(), 1);
        else ::unsetenv("QUILLORA_SIGNAL_ON_SYNC");
        const rlimit limit{file_limit, file_limit};
        if (file_limit && ::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(123);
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
                                           Case{"SIGHUP", SIGHUP}, Case{"SIGQUIT", SIGQUIT},
                                           Case{"SIGXCPU", SIGXCPU}, Case{"SIGABRT", SIGABRT},
                                           Case{"SIGSEGV", SIGSEGV}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

int hidden_files(const Folder& f) {
    int hidden = 0;
    for (const auto& e : std::filesystem::directory_iterator(f.path))
        hidden += e.path().filename().string()[0] == '.';
    return hidden;
}

const std::string SAVE_OVER_OLD = std::string(e2e::PAST_TITLE) + LOAD_NEW + PICK_FIRST + SAVE_IMAGE +
                                  "click 60 8\n" + YES + "type OLD\nkey Enter\n";

// SIGKILL ends the run with the temporary in place; the next start in the
// folder removes it and leaves the old file as it was.
TEST(InterruptedSaveKilled, TheNextStartRemovesTheTemporary) {
    Folder f;
    f.write("A.PCX", small_pcx(40, 20));
    const std::string old_bytes = "the older file";
    f.write("OLD.PCX", old_bytes);
    const int status = run_interrupted(f, SAVE_OVER_OLD, SIGKILL);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    ASSERT_EQ(hidden_files(f), 1) << "the killed save left its temporary";
    const e2e::Result r = e2e::run(f, std::string(e2e::PAST_TITLE) + "exit\n");
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_EQ(hidden_files(f), 0) << "a temporary file was left";
    EXPECT_EQ(f.read("OLD.PCX"), old_bytes);
}

// A process id no running process has: a child's, once it has ended.
pid_t ended_process() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

// The print preview's pages and --convert are saves too: what a killed run
// left in the folder they write into goes, the rest of the folder stays.
TEST(InterruptedSaveKilled, PrintPreviewAndConvertRemoveStaleTemporariesWhereTheyWrite) {
    const std::string job("\x1B@\x1B*\x05\x02\0\x81\x18\r\x1BJ\x18\f", 14);
    const struct {
        const char* name;
        std::string command;
    } writers[] = {
        {"print preview", "--print-preview JOB.PRN out/P.png"},
        {"convert", "--convert A.PCX out/A.pgm"},
    };
    for (const auto& w : writers) {
        SCOPED_TRACE(w.name);
        Folder f(false);
        f.write("JOB.PRN", job);
        f.write("A.PCX", small_pcx(40, 20));
        std::filesystem::create_directory(f / "out");
        const std::string stale = "out/.quillora-save-" + std::to_string(ended_process()) + "-k1L2m3";
        f.write(stale, "partial");
        f.write("out/.other", "kept");
        const std::string command = "cd '" + f.path.string() + "' && '" QUILLORA_BINARY "' " + w.command +
                                    " >out.txt 2>err.txt";
        ASSERT_EQ(std::system(command.c_str()), 0) << f.read("err.txt");
        EXPECT_FALSE(f.exists(stale));
        EXPECT_TRUE(f.exists("out/.other"));
    }
}

// A save past the file-size limit: the write fails, the program says
// "ERROR - Writing File" and goes on, the old file stays and no temporary.
TEST(InterruptedSaveLimited, AFileSizeLimitIsAWriteError) {
    Folder f;
    f.write("A.PCX", fixture::gray_file(300, 200, [](int x, int y) { return (x * 37 + y * 91 + x * y) & 0xFF; }));
    const std::string old_bytes = "the older file";
    f.write("OLD.PCX", old_bytes);
    const int status = run_interrupted(
        f, SAVE_OVER_OLD + "wait\nexpect ERROR - Writing File\nkey Enter\nexit\n", 0, 16384);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << f.read("stderr.txt");
    EXPECT_EQ(f.read("OLD.PCX"), old_bytes);
    EXPECT_EQ(hidden_files(f), 0) << "a temporary file was left";
}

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
