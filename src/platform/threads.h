// The machine's processors for work split into independent tasks: a small
// pool of threads, started the first time there is work for them. A build
// without threads (QUILLORA_NO_THREADS, or a web build without them) runs
// the same calls with every task on the calling thread, as does a pool of
// one.
#pragma once

#include <atomic>
#include <cstdint>

namespace platform {

// Tasks 0 .. count - 1, each run exactly once as run(context, task), on
// the pool's threads and on the thread that finishes the set. A task must
// not throw, and must touch nothing that another task of the set touches.
struct TaskSet {
    void (*run)(void* context, uint32_t task) = nullptr;
    void* context = nullptr;
    uint32_t count = 0;
    std::atomic<uint32_t> next{0};
    std::atomic<uint32_t> done{0};
    // At most this many threads take tasks, the caller's among them (0: as
    // many as thread_count()).
    uint32_t threads = 0;
    bool queued = false;  // handed to the pool and not yet finished
    uint32_t users = 0;   // pool threads inside the set (under the pool's lock)
};

// The threads work may run on, the caller's among them: QUILLORA_THREADS
// when it is set to a number from 1 up (at most MAX_THREADS), otherwise the
// processors this process may run on. Always 1 in a build without threads.
// Work that is timed first takes as many of them as it is worth
// (threads_worth).
constexpr unsigned MAX_THREADS = 64;
unsigned thread_count();
// What QUILLORA_THREADS (null when unset) gives beside that many processors.
unsigned threads_from(const char* setting, unsigned processors);
// From now on (tests and benchmarks): n threads (1: all on the caller's;
// 0: as configured again), which timed work takes whatever it is worth.
void set_thread_count(unsigned n);
// From now on (tests): at most n threads, as QUILLORA_THREADS=n gives; 0: as
// configured again.
void set_thread_limit(unsigned n);

// The threads worth using, from 1 to thread_count(), for work estimated
// from a sample: alone seconds on one thread; or, spread over the pool,
// serial seconds that stay on the caller's thread and spread seconds that
// the other threads share, handed over in handoffs sets. Each thread beyond the first
// costs its start and a wake-up per set, and must save a good part of the
// time (the machine's other work, and the estimate, make a small gain a
// loss as often as not), so small work stays on one thread. After
// set_thread_count(n) (tests and benchmarks) it is always n.
unsigned threads_worth(double alone, double serial, double spread, uint32_t handoffs);

// Hands the tasks to the pool and returns at once; with one thread it does
// nothing, and finish_tasks runs them all.
void start_tasks(TaskSet& set);
// Runs the tasks not yet taken on the calling thread, then waits until
// every task of the set has ended. On a set never started it runs them
// all; a second call does nothing.
void finish_tasks(TaskSet& set);

// Finishes a set when it goes out of scope, also when the code that
// started it unwinds.
struct TaskSetFinisher {
    TaskSet& set;
    ~TaskSetFinisher() { finish_tasks(set); }
};

}  // namespace platform
