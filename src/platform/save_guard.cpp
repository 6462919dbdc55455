// Removing the temporary file of an unfinished save when a signal ends the
// run. The handler uses only async-signal-safe calls (unlink, sigaction,
// raise) on storage reserved in advance.
#include "platform/save_guard.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace platform::detail {

namespace {

// The signals from outside first: these are the ones held while a temporary
// is created. SIGABRT and SIGSEGV come from the program itself, where
// holding them would not stop them.
constexpr int GUARDED_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXCPU, SIGABRT, SIGSEGV};
constexpr int SIGNAL_COUNT = sizeof GUARDED_SIGNALS / sizeof GUARDED_SIGNALS[0];
constexpr int OUTSIDE_SIGNALS = 5;
constexpr int SLOTS = 4;
constexpr size_t PATH_ROOM = 4096;

struct Slot {
    volatile sig_atomic_t in_use = 0;
    char path[PATH_ROOM] = {};
};

Slot slots[SLOTS];
int slots_in_use = 0;  // changed with the signals held only
struct sigaction previous[SIGNAL_COUNT];
bool installed[SIGNAL_COUNT] = {};
struct sigaction previous_file_size;
bool file_size_ignored = false;

void remove_registered() {
    for (Slot& slot : slots)
        if (slot.in_use) ::unlink(slot.path);
}

// Hands the signal on to what was there before: the default action (the run
// ends as it would have), or the handler that was installed (a window
// library's, say), which then decides.
void pass_on(int index, int number, siginfo_t* info, void* context) {
    const struct sigaction& before = previous[index];
    ::sigaction(number, &before, nullptr);
    installed[index] = false;
    if (before.sa_flags & SA_SIGINFO) {
        if (before.sa_sigaction) before.sa_sigaction(number, info, context);
    } else if (before.sa_handler == SIG_DFL) {
        // Blocked while this handler runs: delivered, and fatal, on return.
        ::raise(number);
    } else if (before.sa_handler != SIG_IGN) {
        before.sa_handler(number);
    }
}

extern "C" void on_guarded_signal(int number, siginfo_t* info, void* context) {
    const int saved_errno = errno;
    remove_registered();
    for (int i = 0; i < SIGNAL_COUNT; ++i)
        if (GUARDED_SIGNALS[i] == number && installed[i]) pass_on(i, number, info, context);
    errno = saved_errno;
}

void install_handlers() {
    for (int i = 0; i < SIGNAL_COUNT; ++i) {
        struct sigaction now;
        if (::sigaction(GUARDED_SIGNALS[i], nullptr, &now) != 0) continue;
        // A signal the run was told to ignore (nohup) stays ignored.
        if (!(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_IGN) continue;
        struct sigaction ours {};
        ours.sa_sigaction = on_guarded_signal;
        // On the alternate stack where there is one: a SIGSEGV may come from
        // a stack that has no room left.
        ours.sa_flags = SA_SIGINFO | SA_RESTART | SA_ONSTACK;
        sigemptyset(&ours.sa_mask);
        for (int k = 0; k < OUTSIDE_SIGNALS; ++k) sigaddset(&ours.sa_mask, GUARDED_SIGNALS[k]);
        // Recorded before the handler can run, in whichever thread.
        previous[i] = now;
        installed[i] = true;
        if (::sigaction(GUARDED_SIGNALS[i], &ours, nullptr) != 0) installed[i] = false;
    }
    // Past a file-size limit a write then fails (EFBIG) and the save says so.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    file_size_ignored = ::sigaction(SIGXFSZ, &ignore, &previous_file_size) == 0;
}

void restore_handlers() {
    for (int i = 0; i < SIGNAL_COUNT; ++i) {
        if (installed[i]) ::sigaction(GUARDED_SIGNALS[i], &previous[i], nullptr);
        installed[i] = false;
    }
    if (file_size_ignored) ::sigaction(SIGXFSZ, &previous_file_size, nullptr);
    file_size_ignored = false;
}

}  // namespace

SignalsHeld::SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int k = 0; k < OUTSIDE_SIGNALS; ++k) sigaddset(&held, GUARDED_SIGNALS[k]);
    ::sigprocmask(SIG_BLOCK, &held, &saved_);
}

SignalsHeld::~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &saved_, nullptr); }

int guard_temporary(const char* path) {
    const size_t length = std::strlen(path);
    if (length >= PATH_ROOM) return -1;
    SignalsHeld held;
    for (int k = 0; k < SLOTS; ++k) {
        Slot& slot = slots[k];
        if (slot.in_use) continue;
        std::memcpy(slot.path, path, length + 1);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        slot.in_use = 1;
        if (slots_in_use++ == 0) install_handlers();
        return k;
    }
    return -1;
}

void release_temporary(int slot) {
    if (slot < 0 || slot >= SLOTS) return;
    SignalsHeld held;
    if (!slots[slot].in_use) return;
    slots[slot].in_use = 0;
    if (--slots_in_use == 0) restore_handlers();
}

}  // namespace platform::detail
