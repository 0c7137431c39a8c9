#pragma once
// The main run loop: one per process, driven on the main thread. It sleeps until a queued task
// is due or a watched file descriptor is ready, so input and file changes arrive on the main
// thread. Tasks may be queued from any thread.
#include <chrono>
#include <cstdint>
#include <functional>

namespace ns {

class RunLoop {
public:
    using Task = std::function<void()>;
    using FdHandler = std::function<void(int fd)>;
    using Clock = std::chrono::steady_clock;

    // The process's main run loop. The thread that first runs it becomes the main thread.
    static RunLoop& main();

    // Queues a task to run on the main thread as soon as possible (dispatch_async). Thread-safe.
    void async(Task task);
    // Queues a task to run on the main thread once the delay has passed (dispatch_after). Thread-safe.
    void after(std::chrono::nanoseconds delay, Task task);
    // Calls the handler on the main thread whenever fd is readable, until removed. Returns a token.
    uint64_t watchFd(int fd, FdHandler handler);
    void unwatchFd(uint64_t token);

    // Runs until stop() is called.
    void run();
    void stop();
    // Runs every task that is due now, then returns. Used by drivers and tests.
    void drain();
    // Runs until the predicate holds (true) or the deadline passes (false).
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
    // Runs tasks and fd handlers for the given time.
    void runFor(std::chrono::milliseconds duration);

    bool isMainThread() const;
    // Number of tasks queued and not yet run (due or not).
    size_t pendingTasks() const;
    // Whether any task is due now.
    bool hasDueTasks() const;

    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

private:
    RunLoop();
    ~RunLoop();
    struct State;
    State* state_;
};

// dispatch_async / dispatch_after on the main queue, with the platform's nanosecond delays.
inline void dispatchAsyncMain(RunLoop::Task task) { RunLoop::main().async(std::move(task)); }
inline void dispatchAfterMain(int64_t nanoseconds, RunLoop::Task task) {
    RunLoop::main().after(std::chrono::nanoseconds(nanoseconds), std::move(task));
}

} // namespace ns
