#pragma once
// The main run loop: one per process, driven on the main thread. It sleeps until a queued task
// is due or a watched file descriptor is ready, so input and file changes arrive on the main
// thread. Tasks may be queued from any thread.
//
// The main thread is the thread that first calls RunLoop::main() (in a process of the device,
// its main function's thread, before anything else asks). run, drain, runUntil and runFor must be
// called there; called elsewhere they stop the process with a message. Tasks run in order of due
// time, then of queueing. Each turn runs the tasks due when it began; tasks those queue run on a
// later turn, so a task that keeps re-queueing itself never starves input.
#include <chrono>
#include <cstdint>
#include <functional>

namespace ns {

class RunLoop {
public:
    using Task = std::function<void()>;
    using FdHandler = std::function<void(int fd)>;
    using Clock = std::chrono::steady_clock;

    // The process's main run loop; lives until the process ends.
    static RunLoop& main();

    // Queues a task to run on the main thread as soon as possible (dispatch_async). Thread-safe.
    void async(Task task);
    // Queues a task to run on the main thread once the delay has passed (dispatch_after). Thread-safe.
    void after(std::chrono::nanoseconds delay, Task task);
    // Calls the handler on the main thread whenever fd is readable, until removed. Readiness is
    // level-triggered: a handler that does not consume its input is called again next turn.
    // Returns a token, 0 when the descriptor cannot be watched. The caller keeps fd open until it
    // has unwatched it. Thread-safe.
    uint64_t watchFd(int fd, FdHandler handler);
    void unwatchFd(uint64_t token);
    // Calls the observer on the main thread each time the loop is about to sleep (CFRunLoop's
    // kCFRunLoopBeforeWaiting): after a turn that did work, never while nothing happens. What a
    // process shows is settled then, so this is where it tells others that it changed. Returns a
    // token for removeObserver. Thread-safe.
    uint64_t addBeforeWaitingObserver(Task observer);
    void removeObserver(uint64_t token);

    // Runs until stop() is called (a stop() before run() makes it return at once).
    void run();
    void stop();
    // One turn without sleeping: handlers of descriptors that are ready now, then every task due
    // now. Tasks those queue wait for the next call. Used by drivers and tests.
    void drain();
    // Runs until the predicate holds (true) or the deadline passes (false).
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
    // Runs tasks and fd handlers for the given time.
    void runFor(std::chrono::milliseconds duration);

    bool isMainThread() const;
    // How many tasks have run so far: an observer tells from it whether any ran since it last looked.
    uint64_t tasksRun() const;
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
