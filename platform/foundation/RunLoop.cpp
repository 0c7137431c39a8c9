#include "RunLoop.h"

#include "objc/Runtime.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace ns {

namespace {
using Key = std::pair<RunLoop::Clock::time_point, uint64_t>; // due time, then queueing order

// Nothing catches what a task or handler raises: as on the platform, it is uncaught and ends
// the process through the runtime's terminate handler (the log line, the call stack, abort).
void runUncaught(const std::function<void()>& fn) noexcept { fn(); }

// The main run loop belongs to the process's first thread, whichever thread reaches it first: a
// worker that queues onto the main queue before the main thread has touched it must not become
// its owner.
bool onMainThread() { return ::gettid() == ::getpid(); }
} // namespace

struct RunLoop::State {
    int epollFd = -1;
    int wakeFd = -1;

    mutable std::mutex mutex; // guards everything below
    std::map<Key, Task> tasks;
    uint64_t nextSeq = 0;
    struct Watch {
        int fd;
        std::shared_ptr<FdHandler> handler;
    };
    std::map<uint64_t, Watch> watches;
    std::map<int, size_t> watchesPerFd;
    std::map<uint64_t, std::shared_ptr<Task>> beforeWaiting;
    uint64_t nextToken = 1;
    std::atomic<bool> stopRequested{false};
    std::atomic<uint64_t> tasksRun{0};

    void wake() const {
        uint64_t one = 1;
        // A full counter already means a pending wake-up, so a failed write loses nothing.
        [[maybe_unused]] ssize_t n = ::write(wakeFd, &one, sizeof one);
    }

    void queue(Clock::time_point due, Task task) {
        {
            std::lock_guard lock(mutex);
            tasks.emplace(Key{due, nextSeq++}, std::move(task));
        }
        wake();
    }

    void requireMainThread(const char* what) const {
        if (!onMainThread())
            objc::Runtime::fatal(std::string("RunLoop::") + what + " called off the main thread");
    }

    // Only when the loop is about to sleep: no task is due.
    void runBeforeWaitingObservers() {
        std::vector<std::shared_ptr<Task>> due;
        {
            std::lock_guard lock(mutex);
            if (beforeWaiting.empty() || (!tasks.empty() && tasks.begin()->first.first <= Clock::now())) return;
            for (auto& [token, observer] : beforeWaiting) due.push_back(observer);
        }
        for (auto& observer : due) runUncaught(*observer);
    }

    // One turn: wait at most until `limit` (or not at all) for a due task or a ready descriptor,
    // call the ready descriptors' handlers, then run the tasks due at that moment. Tasks that
    // these queue wait for the next turn, so a task that re-queues itself cannot starve input.
    void turn(Clock::time_point limit, bool mayWait) {
        int timeoutMs = 0;
        if (mayWait) {
            runBeforeWaitingObservers();
            Clock::time_point wakeAt = limit;
            {
                std::lock_guard lock(mutex);
                if (!tasks.empty() && tasks.begin()->first.first < wakeAt) wakeAt = tasks.begin()->first.first;
            }
            if (wakeAt == Clock::time_point::max()) {
                timeoutMs = -1;
            } else {
                auto left = wakeAt - Clock::now();
                if (left > Clock::duration::zero()) {
                    // Rounded up, so the loop never wakes early and spins.
                    auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
                    timeoutMs = ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
                }
            }
        }

        epoll_event events[64];
        int n = ::epoll_wait(epollFd, events, 64, timeoutMs);
        if (n < 0) n = 0; // EINTR: just a shorter turn

        std::vector<int> readyFds;
        for (int i = 0; i < n; ++i) {
            int fd = events[i].data.fd;
            if (fd == wakeFd) {
                uint64_t count;
                [[maybe_unused]] ssize_t r = ::read(wakeFd, &count, sizeof count);
            } else {
                readyFds.push_back(fd);
            }
        }
        for (int fd : readyFds) {
            std::vector<uint64_t> tokens;
            {
                std::lock_guard lock(mutex);
                for (auto& [token, w] : watches)
                    if (w.fd == fd) tokens.push_back(token);
            }
            for (uint64_t token : tokens) {
                std::shared_ptr<FdHandler> handler;
                {
                    std::lock_guard lock(mutex);
                    auto it = watches.find(token); // an earlier handler may have removed it
                    if (it == watches.end()) continue;
                    handler = it->second.handler;
                }
                runUncaught([&] { (*handler)(fd); });
            }
        }

        std::vector<Task> batch;
        {
            std::lock_guard lock(mutex);
            const auto now = Clock::now();
            while (!tasks.empty() && tasks.begin()->first.first <= now) {
                batch.push_back(std::move(tasks.begin()->second));
                tasks.erase(tasks.begin());
            }
        }
        for (Task& t : batch) {
            runUncaught(t);
            ++tasksRun;
        }
    }
};

RunLoop& RunLoop::main() {
    // Never destroyed: other threads may still queue work while the process exits.
    static RunLoop* loop = new RunLoop();
    return *loop;
}

RunLoop::RunLoop() : state_(new State) {
    state_->epollFd = ::epoll_create1(EPOLL_CLOEXEC);
    state_->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (state_->epollFd < 0 || state_->wakeFd < 0) objc::Runtime::fatal("RunLoop: cannot create epoll/eventfd");
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = state_->wakeFd;
    if (::epoll_ctl(state_->epollFd, EPOLL_CTL_ADD, state_->wakeFd, &ev) != 0)
        objc::Runtime::fatal("RunLoop: cannot watch its wake-up descriptor");
}

RunLoop::~RunLoop() {
    ::close(state_->wakeFd);
    ::close(state_->epollFd);
    delete state_;
}

void RunLoop::async(Task task) { state_->queue(Clock::now(), std::move(task)); }

void RunLoop::after(std::chrono::nanoseconds delay, Task task) {
    const auto now = Clock::now();
    Clock::time_point due = now;
    if (delay > std::chrono::nanoseconds::zero()) {
        // A delay beyond the clock's range means "never"; the task stays queued.
        auto room = Clock::time_point::max() - now;
        due = delay >= room ? Clock::time_point::max() : now + std::chrono::duration_cast<Clock::duration>(delay);
    }
    state_->queue(due, std::move(task));
}

uint64_t RunLoop::watchFd(int fd, FdHandler handler) {
    std::lock_guard lock(state_->mutex);
    if (state_->watchesPerFd[fd]++ == 0) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = fd;
        if (::epoll_ctl(state_->epollFd, EPOLL_CTL_ADD, fd, &ev) != 0) {
            if (--state_->watchesPerFd[fd] == 0) state_->watchesPerFd.erase(fd);
            return 0;
        }
    }
    uint64_t token = state_->nextToken++;
    state_->watches.emplace(token, State::Watch{fd, std::make_shared<FdHandler>(std::move(handler))});
    return token;
}

void RunLoop::unwatchFd(uint64_t token) {
    std::lock_guard lock(state_->mutex);
    auto it = state_->watches.find(token);
    if (it == state_->watches.end()) return;
    int fd = it->second.fd;
    state_->watches.erase(it);
    if (--state_->watchesPerFd[fd] == 0) {
        state_->watchesPerFd.erase(fd);
        // Fails harmlessly when the descriptor was closed already (epoll then dropped it itself).
        ::epoll_ctl(state_->epollFd, EPOLL_CTL_DEL, fd, nullptr);
    }
}

uint64_t RunLoop::addBeforeWaitingObserver(Task observer) {
    std::lock_guard lock(state_->mutex);
    const uint64_t token = state_->nextToken++;
    state_->beforeWaiting.emplace(token, std::make_shared<Task>(std::move(observer)));
    return token;
}

void RunLoop::removeObserver(uint64_t token) {
    std::lock_guard lock(state_->mutex);
    state_->beforeWaiting.erase(token);
}

void RunLoop::run() {
    state_->requireMainThread("run");
    while (!state_->stopRequested.exchange(false)) state_->turn(Clock::time_point::max(), true);
}

void RunLoop::stop() {
    state_->stopRequested = true;
    state_->wake();
}

void RunLoop::drain() {
    state_->requireMainThread("drain");
    state_->turn(Clock::now(), false);
}

bool RunLoop::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    state_->requireMainThread("runUntil");
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (done()) return true;
        if (Clock::now() >= deadline) return false;
        state_->turn(deadline, true);
    }
}

void RunLoop::runFor(std::chrono::milliseconds duration) {
    state_->requireMainThread("runFor");
    const auto deadline = Clock::now() + duration;
    do state_->turn(deadline, true);
    while (Clock::now() < deadline);
}

bool RunLoop::isMainThread() const { return onMainThread(); }

uint64_t RunLoop::tasksRun() const { return state_->tasksRun; }

size_t RunLoop::pendingTasks() const {
    std::lock_guard lock(state_->mutex);
    return state_->tasks.size();
}

bool RunLoop::hasDueTasks() const {
    std::lock_guard lock(state_->mutex);
    return !state_->tasks.empty() && state_->tasks.begin()->first.first <= Clock::now();
}

} // namespace ns
