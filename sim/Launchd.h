#pragma once
// The device's launchd: keeps backboardd and SpringBoard running. A process that ends is started
// again (after a growing pause when it keeps ending quickly); when backboardd ends, SpringBoard
// is stopped and started again with it, as on the platform. SIGTERM, SIGINT or SIGHUP shut the
// device down: every job gets SIGTERM, then SIGKILL after a grace period.
//
// While it runs, launchd holds an exclusive lock on the device's launchd.lock, which is what
// "booted" means; it writes a pid file for itself and for every job it starts.
#include "DeviceLayout.h"

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace sim {

class Launchd {
public:
    using Clock = std::chrono::steady_clock;

    explicit Launchd(DeviceLayout layout);
    // Runs until shut down; returns the process's exit status.
    int run();

    // A job ending after less than this counts as a quick exit and delays its next start.
    static constexpr std::chrono::milliseconds quickExit{2000};
    static constexpr std::chrono::milliseconds stopGrace{5000};

private:
    enum class State { Waiting, Running, Stopping };
    struct Job {
        std::string name;
        std::vector<std::string> dependsOn; // stopped and started again when one of these ends
        State state = State::Waiting;
        pid_t pid = 0;
        Clock::time_point startAt{};
        Clock::time_point startedAt{};
        Clock::time_point killAt{};
        int quickExits = 0;
    };

    bool dependenciesRunning(const Job& job) const;
    void start(Job& job, Clock::time_point now);
    void stop(Job& job, Clock::time_point now);
    void exited(Job& job, int status, Clock::time_point now);
    void reap(Clock::time_point now);
    static Clock::duration backoff(int quickExits);

    DeviceLayout layout_;
    std::vector<Job> jobs_;
    bool shuttingDown_ = false;
};

} // namespace sim
