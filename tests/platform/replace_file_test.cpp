// The safe save: whatever ends the run in the middle of a save (the program
// ending through ProgramExit, a signal from outside or a fault), the
// temporary file goes and the old file stays; what a run killed outright
// left goes at the next save; a file-size limit fails the save; the owner,
// group and mode are kept, hard links split with a word on standard error;
// the data reaches the disk before the rename; a sync that fails keeps the
// old file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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

// Runs body in a child process; returns its wait status. A signal that
// dumps core writes none.
int in_child(const std::function<void()>& body) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const rlimit no_core{0, 0};
        ::setrlimit(RLIMIT_CORE, &no_core);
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
                      SignalCase{"SigquitWhileWriting", SIGQUIT, false},
                      SignalCase{"SigxcpuWhileWriting", SIGXCPU, false},
                      SignalCase{"SigabrtWhileWriting", SIGABRT, false},
                      SignalCase{"SigsegvWhileWriting", SIGSEGV, false},
                      SignalCase{"SigtermDuringTheSync", SIGTERM, true},
                      SignalCase{"SigquitDuringTheSync", SIGQUIT, true}),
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

// Past a file-size limit the write fails instead of SIGXFSZ ending the run:
// the save fails, the old file and no temporary are left, and SIGXFSZ is
// back at its default afterwards.
TEST_F(SafeSave, AFileSizeLimitFailsTheSaveAndLeavesNoTemporary) {
    const int status = in_child([&] {
        ::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(16);
        ReplacementFile replacement;
        if (!begin_replacement(target.c_str(), replacement)) ::_exit(10);
        std::fwrite(NEW_BYTES.data(), 1, NEW_BYTES.size(), replacement.file);
        if (commit_replacement(replacement)) ::_exit(14);
        struct sigaction now;
        ::sigaction(SIGXFSZ, nullptr, &now);
        ::_exit(now.sa_handler == SIG_DFL ? 0 : 15);
    });
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    expect_old_file_alone();
}

// A process id that no running process has: a child's, once it has ended.
pid_t ended_process() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

// What a run killed outright left: the temporaries of processes that are
// gone go at the next save into the folder; those a running process may
// still be writing, and anything not named as this program names them, stay.
TEST_F(SafeSave, AStaleTemporaryGoesAtTheNextSaveIntoItsFolder) {
    const std::string gone = std::to_string(ended_process());
    const std::string mine = std::to_string(::getpid());
    const std::string alive = std::to_string(::getppid());
    const struct {
        std::string name;
        bool stale;
    } files[] = {
        {".quillora-save-" + gone + "-a1B2c3", true},
        {".quillora-save-" + mine + "-q9W8e7", false},  // the saving child's parent runs
        {".quillora-save-" + alive + "-x1Y2z3", false},
        {".quillora-save-" + gone + "-LOCKED", false},  // its lock still held
        {".quillora-save-a1B2c3", false},                // no creator named
        {".quillora-save-" + gone + "-short", false},
        {".quillora-save-" + gone + "-a1B2c3x", false},
        {".quillora-save-" + gone, false},
        {"quillora-save-" + gone + "-a1B2c3", false},
        {".quillora-save--a1B2c3", false},
    };
    for (const auto& file : files) std::ofstream(folder / file.name) << "partial";
    fs::create_directory(folder / (".quillora-save-" + gone + "-folder"));
    const int held = ::open((folder / (".quillora-save-" + gone + "-LOCKED")).c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // A lock this process holds is held for anyone else: the test looks
    // from a child.
    const int status = in_child([&] {
        ReplacementFile replacement;
        if (!begin_replacement(target.c_str(), replacement)) ::_exit(10);
        std::fwrite(NEW_BYTES.data(), 1, NEW_BYTES.size(), replacement.file);
        ::_exit(commit_replacement(replacement) ? 0 : 11);
    });
    ::close(held);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(contents(), NEW_BYTES);
    for (const auto& file : files) EXPECT_EQ(fs::exists(folder / file.name), !file.stale) << file.name;
    EXPECT_TRUE(fs::is_directory(folder / (".quillora-save-" + gone + "-folder")));
    // The same rule at start-up, for the working folder; a temporary named
    // after this process is stale to it while it saves nothing.
    std::ofstream(folder / files[0].name) << "partial";
    remove_stale_temporaries(folder.string());
    EXPECT_FALSE(fs::exists(folder / files[0].name));
    EXPECT_FALSE(fs::exists(folder / files[1].name));
    EXPECT_TRUE(fs::exists(folder / files[2].name));
}

// The temporary of a save in progress is named after this process and
// locked: no other run takes it for a stale one.
TEST_F(SafeSave, ASaveInProgressIsNotStaleToAnotherRun) {
    ReplacementFile replacement;
    ASSERT_TRUE(begin_replacement(target.c_str(), replacement));
    const std::string name = fs::path(replacement.temp_path).filename();
    EXPECT_EQ(name.rfind(".quillora-save-" + std::to_string(::getpid()) + "-", 0), 0u) << name;
    const int status = in_child([&] { remove_stale_temporaries(folder.string()); });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_TRUE(fs::exists(replacement.temp_path));
    // Held against anyone else: a run in another process-id namespace,
    // where this process's id names no one, also leaves it alone.
    const int locked = in_child([&] {
        const int fd = ::open(replacement.temp_path.c_str(), O_RDONLY);
        ::_exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK ? 0 : 1);
    });
    ASSERT_TRUE(WIFEXITED(locked));
    EXPECT_EQ(WEXITSTATUS(locked), 0) << "the temporary is not locked";
    std::fwrite(NEW_BYTES.data(), 1, NEW_BYTES.size(), replacement.file);
    ASSERT_TRUE(commit_replacement(replacement));
    EXPECT_EQ(contents(), NEW_BYTES);
}

// A save keeps the old file's owner, group and mode (set-id bits included,
// which a change of owner would clear were the mode set first). Only root
// may give a file away.
TEST_F(SafeSave, KeepsTheOwnerGroupAndMode) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    const struct {
        uid_t owner;
        gid_t group;
        mode_t mode;
    } cases[] = {{65534, 65534, 0640}, {65534, 0, 02750}, {0, 65534, 0604}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        std::ofstream(target, std::ios::binary) << OLD_BYTES;
        ASSERT_EQ(::chown(target.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
        ReplacementFile replacement;
        ASSERT_TRUE(begin_replacement(target.c_str(), replacement));
        std::fwrite(NEW_BYTES.data(), 1, NEW_BYTES.size(), replacement.file);
        ASSERT_TRUE(commit_replacement(replacement));
        struct stat st;
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, c.owner);
        EXPECT_EQ(st.st_gid, c.group);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(contents(), NEW_BYTES);
    }
}

// The rename gives the name a new file: the file's other hard links keep
// the old one, and standard error says how many.
TEST_F(SafeSave, SaysWhenOtherHardLinksKeepTheOldImage) {
    const struct {
        int other_names;
        std::string message;
    } cases[] = {
        {0, ""},
        {1, "quillora: " + target + ": saved as a new file; its 1 other name keeps the old image\n"},
        {2, "quillora: " + target + ": saved as a new file; its 2 other names keep the old image\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.other_names);
        std::ofstream(target, std::ios::binary) << OLD_BYTES;
        std::vector<fs::path> others;
        for (int i = 0; i < c.other_names; ++i) {
            others.push_back(folder / ("LINK" + std::to_string(i)));
            fs::create_hard_link(target, others.back());
        }
        ::testing::internal::CaptureStderr();
        ReplacementFile replacement;
        const bool begun = begin_replacement(target.c_str(), replacement);
        if (begun) std::fwrite(NEW_BYTES.data(), 1, NEW_BYTES.size(), replacement.file);
        const bool saved = begun && commit_replacement(replacement);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.message);
        ASSERT_TRUE(saved);
        EXPECT_EQ(contents(), NEW_BYTES);
        for (const fs::path& other : others) {
            std::ifstream in(other, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            EXPECT_EQ(text.str(), OLD_BYTES) << other;
            fs::remove(other);
        }
    }
}

// The fault seam fails the k-th step of its kind and no other: the steps of
// other kinds are not counted, and the steps after it go through.
TEST(SaveFaultSeam, FailsTheKthStepOfItsKindOnly) {
    const struct {
        SaveStep kind;
        uint64_t k;
        std::vector<SaveStep> steps;
        std::vector<bool> fails;
    } cases[] = {
        {SaveStep::WRITE, 1, {SaveStep::WRITE, SaveStep::WRITE}, {true, false}},
        {SaveStep::WRITE, 2, {SaveStep::WRITE, SaveStep::SYNC, SaveStep::WRITE, SaveStep::WRITE},
         {false, false, true, false}},
        {SaveStep::RENAME, 2,
         {SaveStep::ALLOCATION, SaveStep::WRITE, SaveStep::SYNC, SaveStep::RENAME, SaveStep::WRITE},
         {false, false, false, false, false}},
        {SaveStep::RENAME, 2, {SaveStep::RENAME, SaveStep::RENAME, SaveStep::RENAME}, {false, true, false}},
        {SaveStep::ALLOCATION, 0, {SaveStep::ALLOCATION, SaveStep::WRITE}, {false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.kind)) + ":" + std::to_string(c.k));
        set_save_fault(c.kind, c.k);
        bool any = false;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const bool failed = save_step_fails(c.steps[i]);
            EXPECT_EQ(failed, bool(c.fails[i])) << "step " << i;
            any = any || failed;
        }
        EXPECT_EQ(save_fault_happened(), any);
    }
    set_save_fault(SaveStep::WRITE, 0);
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
