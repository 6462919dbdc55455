// The task pool: every task of a set runs exactly once whatever the number
// of threads, sets in a row reuse the threads, a set is finished when the
// code that started it unwinds, and the setting of the number of threads.
#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/threads.h"

namespace {

// Checks the task pool through sets whose tasks record their own runs in memory reached through
// the set's context pointer. A test fills in a set, starts it, finishes it and only then reads the
// record, since tasks may still be writing before that. The thread count is state shared by the
// tests, so the fixture resets it after each one. The later tests check the choice of a thread
// count from estimated times, and the reading of the setting.
struct Counts {
    std::vector<int> runs;
};

// No lock is needed: each task increments only the element at its own index, so tasks on different
// threads never touch the same int.
void count_task(void* context, uint32_t task) { ++static_cast<Counts*>(context)->runs[task]; }

class Threads : public ::testing::Test {
protected:
    // A fixed count left behind would override the limits that WorkTakesTheThreadsItIsWorth sets.
    void TearDown() override { platform::set_thread_count(0); }
};

TEST_F(Threads, RunEveryTaskExactlyOnceWhateverTheNumberOfThreads) {
    // The ranges cover more threads than tasks (16 for 3), far fewer (1 for 500) and an empty set,
    // which must still finish.
    for (unsigned threads = 1; threads <= 16; ++threads)
        for (uint32_t count : {0u, 1u, 3u, 17u, 500u}) {
            SCOPED_TRACE(std::to_string(threads) + " threads, " + std::to_string(count) + " tasks");
            platform::set_thread_count(threads);
            // Two sets at once, as the save keeps one encoding while it
            // reads the next.
            Counts a{std::vector<int>(count)}, b{std::vector<int>(count)};
            platform::TaskSet first, second;
            first.run = second.run = count_task;
            first.context = &a;
            second.context = &b;
            first.count = second.count = count;
            platform::start_tasks(first);
            platform::start_tasks(second);
            // Finished in the reverse of the starting order, so waiting for one set must not
            // depend on the earlier one being finished.
            platform::finish_tasks(second);
            platform::finish_tasks(first);
            platform::finish_tasks(first);  // a second call does nothing
            EXPECT_EQ(a.runs, std::vector<int>(count, 1));
            EXPECT_EQ(b.runs, std::vector<int>(count, 1));
        }
}

TEST_F(Threads, FinishASetWhenTheCodeThatStartedItUnwinds) {
    platform::set_thread_count(4);
    Counts c{std::vector<int>(64)};
    platform::TaskSet set;
    set.run = count_task;
    set.context = &c;
    set.count = 64;
    // The finisher is declared before the start, so the throw runs its destructor with tasks
    // possibly still going. The set and its counts live outside the block and outlast that wait.
    EXPECT_THROW(
        {
            platform::TaskSetFinisher finish{set};
            platform::start_tasks(set);
            throw std::runtime_error("a fatal error while the tasks run");
        },
        std::runtime_error);
    EXPECT_EQ(c.runs, std::vector<int>(64, 1));
}

TEST_F(Threads, ASetLimitedToSomeThreadsRunsOnNoMore) {
    // Unlike the counts above, the set of ids is shared by all tasks, so every insert needs the
    // lock.
    struct Seen {
        std::mutex lock;
        std::set<std::thread::id> ids;
        std::vector<int> runs;
    };
    // Eight exceeds every limit tried, so the set's own limit is what bounds the threads.
    platform::set_thread_count(8);
    for (uint32_t limit : {1u, 2u, 3u}) {
        SCOPED_TRACE(limit);
        Seen seen;
        seen.runs.assign(400, 0);
        platform::TaskSet set;
        set.run = [](void* context, uint32_t task) {
            Seen& s = *static_cast<Seen*>(context);
            std::lock_guard<std::mutex> hold(s.lock);
            s.ids.insert(std::this_thread::get_id());
            ++s.runs[task];
        };
        set.context = &seen;
        set.count = 400;
        set.threads = limit;
        platform::start_tasks(set);
        platform::finish_tasks(set);
        EXPECT_EQ(seen.runs, std::vector<int>(400, 1));
        // An upper bound only: one quick thread may take every task before another gets any.
        EXPECT_LE(seen.ids.size(), limit);
    }
}

// The threads worth waking for work estimated from a sample (seconds).
TEST_F(Threads, WorkTakesTheThreadsItIsWorth) {
    // Times are in seconds, and least to most is an inclusive range. In the fast decoder's row the
    // serial part alone (0.016) exceeds the whole run on one thread (0.015), so no number of
    // threads can win.
    struct Case {
        const char* what;
        double alone, serial, spread;
        uint32_t handoffs;
        unsigned limit, least, most;
    };
    const Case cases[] = {
        {"no work", 0, 0, 0, 1, 8, 1, 1},
        {"a fast decoder: the parallel run's own copies outlast it", 0.015, 0.016, 0.02, 62, 8, 1, 1},
        {"a small gain is not worth the risk", 0.015, 0.0135, 0.001, 62, 8, 1, 1},
        {"too little for a thread's start", 0.0002, 0.00005, 0.0003, 1, 8, 1, 1},
        {"a slow decoder: shared until the copies bound it", 0.03, 0.006, 0.06, 62, 8, 5, 8},
        {"never more than the setting", 0.03, 0.006, 0.06, 62, 4, 4, 4},
        {"at most three: no faster than one", 0.03, 0.006, 0.06, 62, 3, 1, 1},
        {"the setting of one", 0.03, 0.006, 0.06, 62, 1, 1, 1},
    };
    for (const Case& c : cases) {
        platform::set_thread_limit(c.limit);
        const unsigned n = platform::threads_worth(c.alone, c.serial, c.spread, c.handoffs);
        EXPECT_GE(n, c.least) << c.what;
        EXPECT_LE(n, c.most) << c.what;
    }
    // A count set by a test or benchmark is taken as it is.
    platform::set_thread_count(5);
    // The same absence of work gave one thread in the first case, under a limit instead of a
    // count.
    EXPECT_EQ(platform::threads_worth(0, 0, 0, 1), 5u);
}

TEST(ThreadSetting, ANumberFromOneUpOrElseTheProcessors) {
    struct Case {
        const char* setting;
        unsigned processors, expected;
    };
    // Anything but a whole positive number falls back to the processors, and both sources are held
    // to 1..64: "100000" gives 64, 200 processors give 64, and 0 processors give 1.
    const Case cases[] = {
        {nullptr, 6, 6}, {"", 6, 6},     {"1", 6, 1},   {"12", 6, 12},      {"0", 6, 6},
        {"-3", 6, 6},    {"4x", 6, 6},   {"x", 6, 6},   {"100000", 6, 64}, {nullptr, 0, 1},
        {nullptr, 200, 64},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::threads_from(c.setting, c.processors), c.expected)
            << (c.setting ? c.setting : "(unset)") << " with " << c.processors;
}

}  // namespace
