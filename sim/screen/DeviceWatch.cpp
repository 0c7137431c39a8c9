/*
 * Marks parts of the session as changed from two sources: notifications by name, and process
 * descriptors that become readable when a process ends. start registers the notification observers
 * and marks everything once; watchProcesses then says which pids to follow, and stop undoes both.
 * The session is held by reference and must outlive the watch.
 */
#include "DeviceWatch.h"

#include "foundation/NotifyCenter.h"
#include "foundation/RunLoop.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <mutex>

namespace screen {

// Shared so that blocks left on the run loop can hold it weakly and do nothing once the watch is
// gone.
struct DeviceWatch::State : std::enable_shared_from_this<State> {
    struct Exit {
        pid_t pid = 0;
        int fd = -1;
        uint64_t watch = 0;
    };

    explicit State(ScreenSession& s) : session(s) {}

    ScreenSession& session;
    std::vector<uint64_t> observers;
    Exit exits[2]; // SpringBoard, the Settings app; main thread only
    bool running = false;

    void forget(Exit& e) {
        if (e.watch) ns::RunLoop::main().unwatchFd(e.watch);
        if (e.fd >= 0) ::close(e.fd);
        e = Exit{};
    }

    // Main thread.
    void watchExit(Exit& e, pid_t pid, unsigned part) {
        // The same pid keeps its watch, so repeated calls cost nothing. A slot is cleared after an
        // exit or a failed open, so naming that pid again makes a new attempt.
        if (e.pid == pid) return;
        forget(e);
        // A block queued before stop() may run after it and must not open a descriptor that nobody
        // would close.
        if (pid <= 0 || !running) return;
        const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        if (fd < 0) {
            session.markChanged(part); // gone already, or no pidfd: look again now
            return;
        }
        e.pid = pid;
        e.fd = fd;
        std::weak_ptr<State> weak = shared_from_this();
        e.watch = ns::RunLoop::main().watchFd(fd, [weak, part, slot = &e](int) {
            // Readable once the process has ended, and for good: watched no longer.
            if (auto s = weak.lock()) {
                s->forget(*slot);
                s->session.markChanged(part);
            }
        });
    }
};

DeviceWatch::DeviceWatch(ScreenSession& session) : state_(std::make_shared<State>(session)) {}

DeviceWatch::~DeviceWatch() { stop(); }

void DeviceWatch::start() {
    auto& center = ns::NotifyCenter::darwin();
    state_->running = true;
    const std::pair<const char*, unsigned> sources[] = {{ScreenSession::homeProcess, ScreenSession::Home},
                                                        {ScreenSession::settingsProcess, ScreenSession::Settings}};
    for (auto [process, part] : sources) {
        ScreenSession* session = &state_->session;
        state_->observers.push_back(center.addObserver(sim::ControlProtocol::screenChanged(process),
                                                       [session, part](const std::string&) { session->markChanged(part); }));
    }
    // A process that posted before we listened is seen by this first look.
    state_->session.markChanged(ScreenSession::All);
}

void DeviceWatch::stop() {
    if (!state_->running) return;
    // Cleared first, so a second call, such as the destructor's after an explicit stop, returns at
    // once.
    state_->running = false;
    for (uint64_t token : state_->observers) ns::NotifyCenter::darwin().removeObserver(token);
    state_->observers.clear();
    for (auto& e : state_->exits) state_->forget(e);
}

void DeviceWatch::watchProcesses(pid_t home, pid_t settings) {
    std::weak_ptr<State> weak = state_;
    // Handed to the main loop because the exit slots belong to the main thread and carry no lock.
    ns::RunLoop::main().async([weak, home, settings] {
        if (auto s = weak.lock()) {
            s->watchExit(s->exits[0], home, ScreenSession::Home);
            s->watchExit(s->exits[1], settings, ScreenSession::Settings);
        }
    });
}

} // namespace screen
