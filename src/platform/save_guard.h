// Temporary files of saves in progress, removed when a signal ends the run
// before the save is done (platform-internal): SIGINT, SIGTERM, SIGHUP,
// SIGQUIT and SIGXCPU, and SIGABRT and SIGSEGV from a fault of the program.
// SIGXFSZ is ignored meanwhile, so that a write past a file-size limit fails
// with an error the save reports instead of ending the run. SIGKILL cannot
// be caught: what it leaves is removed later (remove_stale_temporaries).
#pragma once

#include <csignal>

namespace platform::detail {

// Blocks the signals that come from outside while a temporary file is being
// created and registered, so that none can end the run between the two.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t saved_;
};

// Registers a temporary path to remove if one of the signals arrives; the
// handlers are installed while at least one path is registered. Returns the
// slot to release, or -1 when every slot is taken or the path is too long
// (the save goes on, unguarded).
int guard_temporary(const char* path);
// Forgets the path (call it after the file was renamed or removed).
void release_temporary(int slot);

}  // namespace platform::detail
