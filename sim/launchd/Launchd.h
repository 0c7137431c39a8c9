#pragma once
// The device's launchd: keeps backboardd and SpringBoard running. A process that ends is started
// again; when backboardd ends, SpringBoard is stopped and started again with it, as on the
// platform. SIGTERM, SIGINT or SIGHUP shut the device down: every job gets SIGTERM, then SIGKILL
// after a grace period.
//
// An ending someone asked for (a respring, `killall backboardd`: SIGTERM, SIGKILL or a clean
// exit) restarts the job at once. A crash or a failure restarts it after a pause that grows while
// it keeps ending quickly; each ending is logged with how long the job ran, as that pause judges
// it. A crash is recorded (CrashReport), and a home screen that crashed starts again in safe
// mode, with safeModeVariable set to "1": the loader injects nothing into it. The next start that
// follows any other ending is a normal one again.
//
// While it runs, launchd holds an exclusive lock on the device's launchd.lock, which is what
// "booted" means; it writes a pid file for itself and for every job it starts.
#include "sim/device/DeviceLayout.h"

#include <chrono>
#include <cstdint>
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

    // Set to "1" in the environment of a job started in safe mode.
    static constexpr const char* safeModeVariable = "SIMDEVICE_SAFE_MODE";

    // How a job ended, from its wait status: asked for (exit status 0, SIGTERM, SIGKILL, SIGINT,
    // SIGHUP), a crash (CrashReport::isCrashSignal) or a failure (any other status or signal).
    enum class Ending { requested, crash, failure };
    static Ending endingOf(int waitStatus);
    // The pause before starting again a job that ended on its own after running for ranFor;
    // counts quick crashes and failures in *quickExits (a longer run starts the count afresh).
    static Clock::duration restartDelay(Ending ending, Clock::duration ranFor, int* quickExits);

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
        bool safeModeAfterCrash = false; // a crash makes the next start a safe-mode one
        bool safeMode = false;           // the current (or next) start is in safe mode
        uintmax_t logStart = 0;          // the size of its log when it was started
    };

    bool dependenciesRunning(const Job& job) const;
    void start(Job& job, Clock::time_point now);
    void stop(Job& job, Clock::time_point now);
    void exited(Job& job, int status, Clock::time_point now);
    void reap(Clock::time_point now);
    std::vector<std::string> environment(const Job& job) const;
    void recordCrash(const Job& job, int signal);
    static Clock::duration backoff(int quickExits);

    DeviceLayout layout_;
    std::vector<Job> jobs_;
    bool shuttingDown_ = false;
};

} // namespace sim
