// Preloaded into the real program by an end-to-end test: fsync first sends
// the process the signal numbered in QUILLORA_SIGNAL_ON_SYNC, so that the
// signal arrives at a known moment of a save (everything written, the rename
// not yet done) without any timing.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

extern "C" int fsync(int fd) {
    using Fsync = int (*)(int);
    static const Fsync real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    if (const char* number = std::getenv("QUILLORA_SIGNAL_ON_SYNC"))
        ::kill(::getpid(), std::atoi(number));
    return real ? real(fd) : 0;
}
