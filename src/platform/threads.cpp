// The task pool. Workers sleep on one condition variable until a set has
// tasks left, take task numbers from the set's counter, and wake the
// finishing thread when the last one ends. The pool lives as long as the
// process; its threads are joined when the process ends normally.
#include "platform/threads.h"

#include <cstdlib>

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__) && !defined(QUILLORA_NO_THREADS)
#define QUILLORA_NO_THREADS 1
#endif

#ifndef QUILLORA_NO_THREADS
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
void set_thread_count(unsigned) {}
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

struct Pool {
    std::mutex lock;
    std::condition_variable work;   // a set has tasks, or the pool stops
    std::condition_variable ended;  // a set's last task ended
    std::vector<std::thread> threads;
    std::vector<TaskSet*> sets;     // started and not yet finished
    unsigned wanted = 0;            // threads in use, the caller's included
    bool stopping = false;

    ~Pool() {
        {
            std::lock_guard<std::mutex> hold(lock);
            stopping = true;
        }
        work.notify_all();
        for (std::thread& t : threads) t.join();
    }

    // The first started set with tasks left, for worker id.
    TaskSet* open_set(unsigned id) {
        if (id + 1 >= wanted) return nullptr;
        for (TaskSet* s : sets)
            if (s->next.load(std::memory_order_relaxed) < s->count) return s;
        return nullptr;
    }

    void worker(unsigned id) {
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            TaskSet* set = nullptr;
            work.wait(hold, [&] { return stopping || (set = open_set(id)) != nullptr; });
            if (stopping) return;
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

Pool& pool() {
    static Pool p;
    return p;
}

unsigned configured() {
    static const unsigned n = threads_from(std::getenv("QUILLORA_THREADS"), processors_available());
    return n;
}

unsigned chosen = 0;  // 0: as configured

}  // namespace

unsigned thread_count() { return chosen ? chosen : configured(); }

void set_thread_count(unsigned n) {
    chosen = n > MAX_THREADS ? MAX_THREADS : n;
}

void start_tasks(TaskSet& set) {
    const unsigned n = thread_count();
    if (n <= 1 || set.count == 0 || set.queued) return;
    Pool& p = pool();
    {
        std::lock_guard<std::mutex> hold(p.lock);
        p.wanted = n;
        while (p.threads.size() + 1 < n) {
            const unsigned id = unsigned(p.threads.size());
            p.threads.emplace_back([&p, id] { p.worker(id); });
        }
        p.sets.push_back(&set);
        set.queued = true;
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
