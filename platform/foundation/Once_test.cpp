/*
 * Races sixteen threads on one flag and checks that the function ran once and that each caller saw
 * its effect on return.
 */
#include "foundation/Once.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(Once, RunsExactlyOnceAcrossThreadsAndOthersSeeItsEffect) {
    static ns::Once once;
    std::atomic<int> runs{0};
    int value = 0;
    std::atomic<int> sawUnset{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t)
        threads.emplace_back([&] {
            ns::dispatchOnce(once, [&] {
                ++runs;
                // Keeps the first call running while other threads arrive, so they have to wait
                // for value to be set.
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                value = 7;
            });
            if (value != 7) ++sawUnset;
        });
    for (auto& t : threads) t.join();
    ns::dispatchOnce(once, [&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(sawUnset, 0);
}
