// The task pool: every task of a set runs exactly once whatever the number
// of threads, sets in a row reuse the threads, a set is finished when the
// code that started it unwinds, and the setting of the number of threads.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/threads.h"

namespace {

struct Counts {
    std::vector<int> runs;
};

void count_task(void* context, uint32_t task) { ++static_cast<Counts*>(context)->runs[task]; }

class Threads : public ::testing::Test {
protected:
    void TearDown() override { platform::set_thread_count(0); }
};

TEST_F(Threads, RunEveryTaskExactlyOnceWhateverTheNumberOfThreads) {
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
    EXPECT_THROW(
        {
            platform::TaskSetFinisher finish{set};
            platform::start_tasks(set);
            throw std::runtime_error("a fatal error while the tasks run");
        },
        std::runtime_error);
    EXPECT_EQ(c.runs, std::vector<int>(64, 1));
}

TEST(ThreadSetting, ANumberFromOneUpOrElseTheProcessors) {
    struct Case {
        const char* setting;
        unsigned processors, expected;
    };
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
