// The task pool. Workers take task numbers from a set's counter and wake
// the finishing thread when the last one ends. Between sets a worker spins
// for a moment, since the next set of a load or save usually follows
// within it, and then sleeps on one condition variable. The pool lives as
// long as the process, and its idle threads end with it.
#include "platform/threads.h"

#include <algorithm>
#include <cstdlib>

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__) && !defined(QUILLORA_NO_THREADS)
#define QUILLORA_NO_THREADS 1
#endif

#ifndef QUILLORA_NO_THREADS
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>
#if defined(__linux__)
#include <sched.h>
#endif
#endif

namespace platform {

namespace {

// Runs tasks of set until none is left to take.
void run_remaining(TaskSet& set) {
    for (;;) {
        const uint32_t k = set.next.fetch_add(1, std::memory_order_relaxed);
        if (k >= set.count) return;
        set.run(set.context, k);
        set.done.fetch_add(1, std::memory_order_acq_rel);
    }
}

}  // namespace

bool chosen_by_caller();

unsigned threads_worth(double alone, double serial, double spread, uint32_t handoffs) {
    // Measured on an AMD EPYC (a virtual machine): a thread's start, which
    // first runs 0.1 to 3 ms after it is made (0.2 to 0.4 ms most often),
    // and a wake-up of a worker per set.
    constexpr double START = 400e-6, WAKE = 8e-6;
    // A thread more must save this part of the time.
    constexpr double GAIN = 0.15;
    const unsigned most = thread_count();
    if (chosen_by_caller()) return most;
    unsigned best = 1;
    double best_time = alone;
    for (unsigned n = 2; n <= most; ++n) {
        // The caller's own part keeps it busy: the workers share the rest.
        const double shared = spread / (n - 1);
        const double time = (shared > serial ? shared : serial) + (n - 1) * (START + handoffs * WAKE);
        if (time < best_time * (1 - GAIN)) {
            best = n;
            best_time = time;
        }
    }
    return best;
}

unsigned threads_from(const char* setting, unsigned processors) {
    if (processors < 1) processors = 1;
    if (processors > MAX_THREADS) processors = MAX_THREADS;
    if (!setting || !*setting) return processors;
    char* end = nullptr;
    const long n = std::strtol(setting, &end, 10);
    if (*end != '\0' || n < 1) return processors;
    return n > long(MAX_THREADS) ? MAX_THREADS : unsigned(n);
}

#ifdef QUILLORA_NO_THREADS

unsigned thread_count() { return 1; }
bool chosen_by_caller() { return false; }
void set_thread_count(unsigned) {}
void set_thread_limit(unsigned) {}
void start_tasks(TaskSet&) {}
void finish_tasks(TaskSet& set) { run_remaining(set); }

#else

namespace {

unsigned processors_available() {
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return unsigned(CPU_COUNT(&set));
#endif
    const unsigned n = std::thread::hardware_concurrency();
    return n ? n : 1;
}

// How long a worker spins for the next set before it sleeps.
constexpr std::chrono::microseconds SPIN{50};

struct Pool {
    std::mutex lock;
    std::condition_variable work;   // a set has tasks
    std::condition_variable ended;  // a set's last task ended
    std::vector<std::thread> threads;
    std::vector<TaskSet*> sets;     // started and not yet finished
    unsigned wanted = 0;            // threads in use, the caller's included

    std::atomic<uint32_t> generation{0};  // counts the sets started

    // The first started set with tasks left, for worker id (the caller's
    // thread is thread 0, worker id is thread id + 1).
    TaskSet* open_set(unsigned id) {
        if (id + 1 >= wanted) return nullptr;
        for (TaskSet* s : sets)
            if ((s->threads == 0 || id + 1 < s->threads) &&
                s->next.load(std::memory_order_relaxed) < s->count)
                return s;
        return nullptr;
    }

    // Spins until a set is started or the moment passes; true when one was.
    bool spin_for_work(uint32_t seen) {
        const auto until = std::chrono::steady_clock::now() + SPIN;
        for (uint32_t k = 1;; ++k) {
            if (generation.load(std::memory_order_acquire) != seen) return true;
            if (k % 64 == 0 && std::chrono::steady_clock::now() >= until) return false;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
    }

    void worker(unsigned id) {
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            TaskSet* set = open_set(id);
            if (!set) {
                const uint32_t seen = generation.load(std::memory_order_acquire);
                hold.unlock();
                const bool started = spin_for_work(seen);
                hold.lock();
                if (started) continue;
                work.wait(hold, [&] { return (set = open_set(id)) != nullptr; });
            }
            // Counted in under the lock, out under it again: the finishing
            // thread lets the set go only once no worker is left inside it,
            // so none touches it after it ends.
            ++set->users;
            hold.unlock();
            run_remaining(*set);
            hold.lock();
            if (--set->users == 0) ended.notify_all();
        }
    }
};

// Never destroyed: at the end of the run the process takes its threads
// with it, idle as they are by then (every set has been finished), and
// waking and joining each one only made every run's exit slower.
Pool& pool() {
    static Pool* p = new Pool;
    return *p;
}

// Without a setting, at most this many: on 2048 x 16 000 images more never
// made a load, save, count or filter faster (measured on an AMD EPYC with
// 15 processors), and only added wake-ups.
constexpr unsigned DEFAULT_MOST = 8;

unsigned configured() {
    static const unsigned n = threads_from(std::getenv("QUILLORA_THREADS"),
                                           std::min(processors_available(), DEFAULT_MOST));
    return n;
}

unsigned chosen = 0;  // 0: as configured
bool forced = false;  // chosen by set_thread_count, not set_thread_limit

}  // namespace

unsigned thread_count() { return chosen ? chosen : configured(); }

bool chosen_by_caller() { return chosen != 0 && forced; }

void set_thread_count(unsigned n) {
    chosen = n > MAX_THREADS ? MAX_THREADS : n;
    forced = true;
}

void set_thread_limit(unsigned n) {
    chosen = n > MAX_THREADS ? MAX_THREADS : n;
    forced = false;
}

void start_tasks(TaskSet& set) {
    const unsigned n = thread_count();
    if (n <= 1 || set.threads == 1 || set.count == 0 || set.queued) return;
    Pool& p = pool();
    {
        std::lock_guard<std::mutex> hold(p.lock);
        p.wanted = n;
        const unsigned used = set.threads && set.threads < n ? set.threads : n;
        while (p.threads.size() + 1 < used) {
            const unsigned id = unsigned(p.threads.size());
            p.threads.emplace_back([&p, id] { p.worker(id); });
        }
        p.sets.push_back(&set);
        set.queued = true;
        p.generation.fetch_add(1, std::memory_order_release);
    }
    p.work.notify_all();
}

void finish_tasks(TaskSet& set) {
    run_remaining(set);
    if (!set.queued) return;  // no other thread could take a task
    Pool& p = pool();
    std::unique_lock<std::mutex> hold(p.lock);
    p.ended.wait(hold, [&] {
        return set.users == 0 && set.done.load(std::memory_order_acquire) >= set.count;
    });
    std::erase(p.sets, &set);
    set.queued = false;
}

#endif

}  // namespace platform
