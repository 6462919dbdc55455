// The safe save: whatever ends the run in the middle of a save (the program
// ending through ProgramExit, SIGINT, SIGTERM or SIGHUP), the temporary
// file goes and the old file stays; the data reaches the disk before the
// rename; a sync that fails keeps the old file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

const std::string OLD_BYTES = "the older file";
const std::string NEW_BYTES(100000, 'n');

class SafeSave : public ::testing::Test {
protected:
    fs::path folder;
    std::string target;

    void SetUp() override {
        folder = fs::absolute(fs::path("replace_file_runs") /
                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        target = (folder / "OLD.PCX").string();
        std::ofstream(target, std::ios::binary) << OLD_BYTES;
    }
    void TearDown() override {
        set_sync_function(nullptr);
        fs::remove_all(folder);
    }

    std::string contents() const {
        std::ifstream in(target, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> listing() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
        return names;
    }
    void expect_old_file_alone() const {
        EXPECT_EQ(contents(), OLD_BYTES);
        EXPECT_EQ(listing(), std::vector<std::string>{"OLD.PCX"}) << "a temporary file was left";
    }
};

// Runs body in a child process; returns its wait status.
int in_child(const std::function<void()>& body) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

// The moment of most risk: everything written, the rename not yet done.
int pending_signal = 0;
int sync_then_signal(int) {
    std::raise(pending_signal);
    return 0;
}

// The ways a run ends through ProgramExit, each thrown in the middle of a
// save: the script used up (the headless backend's own exit), the window
// closed and the end after a fatal error.
TEST_F(SafeSave, ProgramExitInTheMiddleRemovesTheTemporary) {
    struct Case {
        const char* what;
        void (*end)();
        int code;
    } cases[] = {
        {"script used up",
         [] {
             Options o;
             o.headless = true;
             init(o);
             for (;;) key_waiting();
         },
         3},
        {"window closed", [] { exit_program(0); }, 0},
        {"after a fatal error", [] { exit_program(1); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(target, std::ios::binary) << OLD_BYTES;
        int code = -1;
        try {
            ReplacementFile replacement;
            ASSERT_TRUE(begin_replacement(target.c_str(), replacement));
            std::fwrite(NEW_BYTES.data(), 1, NEW_BYTES.size(), replacement.file);
            ASSERT_EQ(listing().size(), 2u);
            c.end();
        } catch (const ProgramExit& e) {
            code = e.code;
        }
        EXPECT_EQ(code, c.code);
        expect_old_file_alone();
    }
}

struct SignalCase {
    const char* what;
    int number;
    bool during_sync;  // false: while the data is still being written
};

class SafeSaveSignal : public SafeSave, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(SafeSaveSignal, EndsTheRunAndRemovesTheTemporary) {
    const SignalCase& c = GetParam();
    const int status = in_child([&] {
        ::signal(c.number, SIG_DFL);
        ReplacementFile replacement;
        if (!begin_replacement(target.c_str(), replacement)) ::_exit(10);
        std::fwrite(NEW_BYTES.data(), 1, NEW_BYTES.size(), replacement.file);
        if (c.during_sync) {
            pending_signal = c.number;
            set_sync_function(sync_then_signal);
            commit_replacement(replacement);
        } else {
            std::raise(c.number);
        }
        ::_exit(11);  // the signal did not end the run
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), c.number);
    expect_old_file_alone();
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SafeSaveSignal,
    ::testing::Values(SignalCase{"SigintWhileWriting", SIGINT, false},
                      SignalCase{"SigtermWhileWriting", SIGTERM, false},
                      SignalCase{"SighupWhileWriting", SIGHUP, false},
                      SignalCase{"SigtermDuringTheSync", SIGTERM, true}),
    [](const auto& param_info) { return std::string(param_info.param.what); });

// A run started to ignore hangups (nohup) keeps ignoring them: the save
// completes.
TEST_F(SafeSave, AnIgnoredSignalStaysIgnored) {
    const int status = in_child([&] {
        ::signal(SIGHUP, SIG_IGN);
        ReplacementFile replacement;
        if (!begin_replacement(target.c_str(), replacement)) ::_exit(10);
        std::fwrite(NEW_BYTES.data(), 1, NEW_BYTES.size(), replacement.file);
        std::raise(SIGHUP);
        ::_exit(commit_replacement(replacement) ? 0 : 12);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(contents(), NEW_BYTES);
}

// A handler that was there before (a window library turns SIGINT into a
// close request) is still called; the save it interrupted fails safely.
int earlier_handler_calls = 0;
void earlier_handler(int) { ++earlier_handler_calls; }

TEST_F(SafeSave, AnEarlierHandlerStillRunsAndTheSaveFailsSafely) {
    const int status = in_child([&] {
        ::signal(SIGINT, earlier_handler);
        ReplacementFile replacement;
        if (!begin_replacement(target.c_str(), replacement)) ::_exit(10);
        std::fwrite(NEW_BYTES.data(), 1, NEW_BYTES.size(), replacement.file);
        std::raise(SIGINT);
        if (earlier_handler_calls != 1) ::_exit(13);
        if (commit_replacement(replacement)) ::_exit(14);
        // The earlier handler is back in place once the save is over.
        struct sigaction now;
        ::sigaction(SIGINT, nullptr, &now);
        ::_exit(now.sa_handler == earlier_handler ? 0 : 15);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    expect_old_file_alone();
}

TEST_F(SafeSave, OutsideASaveTheSignalsAreLeftAlone) {
    struct sigaction before, during, after;
    ::sigaction(SIGTERM, nullptr, &before);
    ReplacementFile replacement;
    ASSERT_TRUE(begin_replacement(target.c_str(), replacement));
    ::sigaction(SIGTERM, nullptr, &during);
    EXPECT_NE(during.sa_sigaction, before.sa_sigaction);
    ASSERT_TRUE(commit_replacement(replacement));
    ::sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

// The sync comes after the data was flushed and before the rename: when it
// runs, the temporary holds everything and the target is still the old file.
TEST_F(SafeSave, SyncsTheCompleteDataBeforeTheRename) {
    static std::string seen_target;
    static off_t synced_size = -1;
    static int syncs = 0;
    static std::string target_path;
    target_path = target;
    syncs = 0;
    set_sync_function([](int fd) {
        ++syncs;
        struct stat st;
        synced_size = ::fstat(fd, &st) == 0 ? st.st_size : -1;
        std::ifstream in(target_path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        seen_target = s.str();
        return 0;
    });
    ReplacementFile replacement;
    ASSERT_TRUE(begin_replacement(target.c_str(), replacement));
    std::fwrite(NEW_BYTES.data(), 1, NEW_BYTES.size(), replacement.file);
    ASSERT_TRUE(commit_replacement(replacement));
    EXPECT_EQ(syncs, 1);
    EXPECT_EQ(synced_size, static_cast<off_t>(NEW_BYTES.size()));
    EXPECT_EQ(seen_target, OLD_BYTES);
    EXPECT_EQ(contents(), NEW_BYTES);
    EXPECT_EQ(listing(), std::vector<std::string>{"OLD.PCX"});
}

TEST_F(SafeSave, AFailedSyncKeepsTheOldFile) {
    set_sync_function([](int) { return -1; });
    ReplacementFile replacement;
    ASSERT_TRUE(begin_replacement(target.c_str(), replacement));
    std::fwrite(NEW_BYTES.data(), 1, NEW_BYTES.size(), replacement.file);
    EXPECT_FALSE(commit_replacement(replacement));
    expect_old_file_alone();
}

}  // namespace
