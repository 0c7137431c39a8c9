#include "foundation/RunLoop.h"

#include "objc/Exception.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace ns;
using namespace std::chrono_literals;

namespace {
RunLoop& loop() { return RunLoop::main(); }

// Makes this (the test's) thread the main thread when the test runs alone, and leaves the
// shared loop empty for the next test, whatever this one did.
struct Clean {
    Clean() { loop(); }
    ~Clean() {
        loop().runUntil([] { return loop().pendingTasks() == 0; }, 2s);
    }
};

struct Pipe {
    int r = -1, w = -1;
    Pipe() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) r = fds[0], w = fds[1];
    }
    ~Pipe() {
        ::close(r);
        ::close(w);
    }
    void put() { EXPECT_EQ(::write(w, "x", 1), 1); }
    void take() {
        char c;
        while (::read(r, &c, 1) == 1) {}
    }
};
} // namespace

TEST(RunLoop, TasksRunInDueOrderAndTasksQueuedByTasksWaitForTheNextTurn) {
    Clean clean;
    std::string order;
    loop().after(20ms, [&] { order += 'C'; });
    loop().after(5ms, [&] { order += 'D'; });
    loop().async([&] {
        order += 'A';
        loop().async([&] { order += 'E'; });
    });
    loop().async([&] { order += 'B'; });

    loop().drain();
    EXPECT_EQ(order, "AB");
    EXPECT_EQ(loop().pendingTasks(), 3u);
    EXPECT_TRUE(loop().hasDueTasks());
    ASSERT_TRUE(loop().runUntil([&] { return order.size() == 5; }, 5s)) << order;
    EXPECT_EQ(order, "ABEDC");
}

TEST(RunLoop, DelayedTaskNeverRunsEarly) {
    Clean clean;
    const auto queued = RunLoop::Clock::now();
    RunLoop::Clock::time_point ranAt{};
    dispatchAfterMain(30'000'000, [&] { ranAt = RunLoop::Clock::now(); });
    loop().drain();
    EXPECT_EQ(ranAt, RunLoop::Clock::time_point{});
    EXPECT_FALSE(loop().hasDueTasks());
    ASSERT_TRUE(loop().runUntil([&] { return ranAt != RunLoop::Clock::time_point{}; }, 5s));
    EXPECT_GE(ranAt - queued, 30ms);
}

TEST(RunLoop, RunUntilReportsTheDeadlineAndRunForReturns) {
    Clean clean;
    EXPECT_TRUE(loop().runUntil([] { return true; }, 0ms));
    EXPECT_FALSE(loop().runUntil([] { return false; }, 20ms));
    int ran = 0;
    loop().after(5ms, [&] { ++ran; });
    loop().runFor(50ms);
    EXPECT_EQ(ran, 1);
}

TEST(RunLoopDeathTest, AbsurdDelayStaysQueuedWithoutOverflow) {
    // In a child process, since the task can never be taken off the shared loop again.
    EXPECT_EXIT(
        {
            int ran = 0;
            loop().after(std::chrono::nanoseconds(INT64_MAX), [&] { ++ran; });
            loop().runFor(10ms);
            std::_Exit(ran == 0 && !loop().hasDueTasks() && loop().pendingTasks() == 1 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(RunLoop, AsyncFromAnotherThreadWakesASleepingLoop) {
    Clean clean;
    std::atomic<bool> watchdogFired{false}, done{false};
    std::thread producer([] {
        std::this_thread::sleep_for(50ms);
        loop().async([] { loop().stop(); });
    });
    std::thread watchdog([&] {
        for (int i = 0; i < 1000 && !done; ++i) std::this_thread::sleep_for(10ms);
        if (!done) {
            watchdogFired = true;
            loop().stop();
        }
    });
    loop().run(); // nothing is queued yet: the loop sleeps until woken
    done = true;
    producer.join();
    watchdog.join();
    EXPECT_FALSE(watchdogFired) << "a task queued from another thread did not wake the loop";
}

TEST(RunLoop, ManyThreadsQueueSafelyAndKeepEachThreadsOrder) {
    Clean clean;
    constexpr int threads = 8, perThread = 500;
    std::vector<std::vector<int>> seen(threads);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) loop().async([&, t, i] { seen[t].push_back(i); });
        });
    for (auto& th : pool) th.join();
    ASSERT_TRUE(loop().runUntil([&] {
        for (auto& s : seen)
            if (s.size() != perThread) return false;
        return true;
    }, 10s));
    for (auto& s : seen)
        for (int i = 0; i < perThread; ++i) ASSERT_EQ(s[i], i);
}

TEST(RunLoop, ReadyDescriptorIsHandledOnTheMainThreadEvenWhileTasksKeepComing) {
    Clean clean;
    Pipe p;
    ASSERT_GE(p.r, 0);
    std::atomic<int> calls{0};
    bool onMain = false;
    uint64_t token = loop().watchFd(p.r, [&](int fd) {
        EXPECT_EQ(fd, p.r);
        onMain = loop().isMainThread();
        p.take();
        ++calls;
    });
    ASSERT_NE(token, 0u);

    // A task that re-queues itself on every turn must not keep the descriptor from being served.
    bool spinning = true;
    std::function<void()> spin = [&] {
        if (spinning) loop().async(spin);
    };
    loop().async(spin);
    std::thread writer([&] { p.put(); });
    bool handled = loop().runUntil([&] { return calls > 0; }, 5s);
    writer.join();
    spinning = false;
    ASSERT_TRUE(handled);
    EXPECT_TRUE(onMain);
    bool otherIsMain = true;
    std::thread([&] { otherIsMain = loop().isMainThread(); }).join();
    EXPECT_FALSE(otherIsMain);

    loop().unwatchFd(token);
    p.put();
    loop().runFor(20ms);
    EXPECT_EQ(calls, 1);
    p.take();
}

TEST(RunLoop, SeveralWatchersOfOneDescriptorAndBadDescriptors) {
    Clean clean;
    Pipe p;
    int a = 0, b = 0;
    uint64_t ta = loop().watchFd(p.r, [&](int) { ++a; });
    uint64_t tb = loop().watchFd(p.r, [&](int) { ++b; });
    p.put();
    loop().drain();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    loop().unwatchFd(ta);
    loop().drain();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    loop().unwatchFd(tb);
    loop().unwatchFd(tb); // twice is harmless
    EXPECT_EQ(loop().watchFd(-1, [](int) {}), 0u);
}

// A worker that queues onto the main queue before the main thread has touched the loop (the
// screen's threads at a process's start) does not make itself the loop's owner.
TEST(RunLoopDeathTest, TheMainLoopBelongsToTheFirstThreadWhoeverReachesItFirst) {
    // A fresh process, in which nothing has reached the loop yet.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool ran = false;
            std::thread([&ran] { RunLoop::main().async([&ran] { ran = true; }); }).join();
            std::_Exit(RunLoop::main().isMainThread() && RunLoop::main().runUntil([&ran] { return ran; }, 2s) ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

TEST(RunLoopDeathTest, DrivingTheLoopOffTheMainThreadStops) {
    loop();
    EXPECT_DEATH(std::thread([] { loop().drain(); }).join(), "off the main thread");
}

// What a task or a descriptor's handler raises is uncaught, whoever drives the loop: the platform
// ends the process with its line for an uncaught exception.
TEST(RunLoopDeathTest, AnExceptionLeavingATaskOrHandlerIsUncaught) {
    loop();
    const char* ending = "\\*\\*\\* Terminating app due to uncaught exception 'NSInternalInconsistencyException', "
                         "reason: 'from the queue'";
    auto drive = [] {
        try {
            loop().drain();
        } catch (...) {
            std::abort(); // never reached: the driver must not see it
        }
    };
    EXPECT_EXIT(
        {
            loop().async([] { objc::Exception::raise(objc::NSInternalInconsistencyException, "from the queue"); });
            drive();
        },
        testing::KilledBySignal(SIGABRT), ending);
    EXPECT_EXIT(
        {
            Pipe p;
            loop().watchFd(p.r, [](int) {
                objc::Exception::raise(objc::NSInternalInconsistencyException, "from the queue");
            });
            p.put();
            drive();
        },
        testing::KilledBySignal(SIGABRT), ending);
}

TEST(RunLoop, BeforeWaitingObserversRunOncePerSleepAndNeverWhileTasksAreDue) {
    Clean clean;
    int calls = 0;
    size_t pendingSeen = 99;
    const uint64_t token = loop().addBeforeWaitingObserver([&] {
        ++calls;
        pendingSeen = loop().pendingTasks();
    });
    // Two tasks queued at once, the second queueing a third: the loop sleeps only after all ran.
    loop().async([] {});
    loop().async([] { loop().async([] {}); });
    loop().runFor(60ms);
    EXPECT_EQ(pendingSeen, 0u) << "an observer ran while tasks were due";
    const int afterWork = calls;
    EXPECT_GE(afterWork, 1);
    // Nothing happens for a while: the loop sleeps through it and the observer is not called again
    // beyond the turn that began the sleep.
    loop().runFor(100ms);
    EXPECT_LE(calls - afterWork, 2) << "the observer ran while nothing happened";
    loop().removeObserver(token);
    const int removed = calls;
    loop().async([] {});
    loop().runFor(20ms);
    EXPECT_EQ(calls, removed);
}
