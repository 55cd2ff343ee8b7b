#include "base/WorkerThreads.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Stop returns only once every worker has seen the request and ended; a
// worker started afterwards is refused.
TEST(WorkerThreads, StopJoinsWorkersThatWaitForIt) {
    WorkerThreads workers;
    std::atomic<int> ended{0};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(workers.Start([&] {
            while (!workers.StopRequested()) std::this_thread::yield();
            ++ended;
        }));
    }
    workers.Stop();
    EXPECT_EQ(ended.load(), 3);
    EXPECT_FALSE(workers.Start([&] { ++ended; }));
    EXPECT_EQ(ended.load(), 3);
}

}  // namespace
