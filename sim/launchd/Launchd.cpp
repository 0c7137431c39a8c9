/*
 * Supervises a fixed list of jobs from a single-threaded loop. Each turn of run reaps ended
 * children, starts the waiting jobs that are due, kills those that overstayed their grace period,
 * and then sleeps until a signal or the nearest due time. A job goes from Waiting to Running in
 * start, to Stopping in stop, and back to Waiting in exited, which also sets its next start and
 * stops its dependents. All job state lives in jobs_, touched only from this loop, so nothing is
 * locked.
 */
#include "Launchd.h"

#include "sim/device/CrashReport.h"
#include "LaunchdLock.h"
#include "sim/device/Log.h"
#include "sim/device/PidFile.h"
#include "sim/device/Spawn.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace sim {

// Dependencies come first: run starts jobs in this order, so SpringBoard can follow backboardd in
// the same turn, and shutdown walks the list backwards.
Launchd::Launchd(DeviceLayout layout) : layout_(std::move(layout)) {
    jobs_.push_back(Job{"backboardd", {}});
    jobs_.push_back(Job{"SpringBoard", {"backboardd"}});
    jobs_.back().safeModeAfterCrash = true;
}

Launchd::Ending Launchd::endingOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus) == 0 ? Ending::requested : Ending::failure;
    if (!WIFSIGNALED(waitStatus)) return Ending::failure;
    const int sig = WTERMSIG(waitStatus);
    if (sig == SIGTERM || sig == SIGKILL || sig == SIGINT || sig == SIGHUP) return Ending::requested;
    return CrashReport::isCrashSignal(sig) ? Ending::crash : Ending::failure;
}

// A requested ending leaves the count as it is, so a respring between crashes does not clear it.
// With two quick exits counted, a crash after 50 ms makes it three and gives 400 ms; one after 3 s
// resets it to zero.
Launchd::Clock::duration Launchd::restartDelay(Ending ending, Clock::duration ranFor, int* quickExits) {
    if (ending == Ending::requested) return Clock::duration::zero();
    *quickExits = ranFor < quickExit ? *quickExits + 1 : 0;
    return backoff(*quickExits);
}

// This process's environment for the job, with the safe-mode variable only when it applies.
std::vector<std::string> Launchd::environment(const Job& job) const {
    std::vector<std::string> env;
    // The "=" makes the prefix match this exact name and not a longer one.
    const std::string safeMode = std::string(safeModeVariable) + "=";
    for (auto& e : Spawn::environmentWithRoot(layout_.root()))
        if (e.rfind(safeMode, 0) != 0) env.push_back(std::move(e));
    if (job.safeMode) env.push_back(safeMode + "1");
    return env;
}

// Records how the job crashed, with the exception it named in its log during its last life.
void Launchd::recordCrash(const Job& job, int signal) {
    // Only the log's tail is read, to bound the memory used. With logStart 100000 and a size of
    // 500000, reading starts at 500000 - 262144 = 237856.
    constexpr uintmax_t maxRead = 256 * 1024;
    std::string text;
    std::ifstream log(layout_.logFile(job.name), std::ios::binary);
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(layout_.logFile(job.name), ec);
    // A log no longer than at the start holds nothing from this life, so the report is made from
    // empty text.
    if (log && !ec && size > job.logStart) {
        const uintmax_t from = std::max(job.logStart, size > maxRead ? size - maxRead : 0);
        log.seekg(static_cast<std::streamoff>(from));
        text.assign(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
    }
    const CrashReport report = CrashReport::of(job.name, job.pid, signal, text);
    if (!CrashReport::write(layout_, report)) Log::line("cannot record the crash of " + job.name);
    Log::line(job.name + " (pid " + std::to_string(job.pid) + ") crashed: " + CrashReport::signalName(signal) +
              (report.exception ? ", uncaught " + *report.exception + ": " + report.reason : std::string()) +
              (job.safeModeAfterCrash ? "; it starts again in safe mode" : ""));
}

Launchd::Clock::duration Launchd::backoff(int quickExits) {
    if (quickExits <= 0) return Clock::duration::zero();
    // One quick exit gives 100 ms, two 200 ms, six 3200 ms; from seven on, 6400 ms is cut to 5 s.
    // The cap on the shift keeps the int from overflowing however long the count grows.
    const int shift = std::min(quickExits - 1, 6);
    return std::min<Clock::duration>(std::chrono::milliseconds(100 << shift), std::chrono::seconds(5));
}

// A dependency that is Stopping counts as not running, so a dependent waits for the new process.
bool Launchd::dependenciesRunning(const Job& job) const {
    for (const auto& dep : job.dependsOn)
        for (const auto& other : jobs_)
            if (other.name == dep && other.state != State::Running) return false;
    return true;
}

void Launchd::start(Job& job, Clock::time_point now) {
    SpawnOptions o;
    o.executable = layout_.executablePath(job.name);
    o.args = {job.name};
    o.env = environment(job);
    o.workingDir = layout_.root();
    o.logFile = layout_.logFile(job.name);
    o.dieWithParent = true;
    std::error_code sizeError;
    // Measured before the spawn, so that all the new process writes lies after it.
    job.logStart = std::filesystem::file_size(o.logFile, sizeError);
    // On an error file_size returns the largest value, which would hide the whole log from
    // recordCrash.
    if (sizeError) job.logStart = 0;
    std::string error;
    pid_t pid = Spawn::child(o, &error);
    if (pid < 0) {
        // A failed spawn counts as a quick exit; the job stays Waiting and run tries again at
        // startAt.
        job.quickExits++;
        job.startAt = now + backoff(job.quickExits);
        Log::line("cannot start " + job.name + ": " + error);
        return;
    }
    job.pid = pid;
    job.state = State::Running;
    job.startedAt = now;
    if (!PidFile::write(layout_.pidFile(job.name), pid))
        Log::line("cannot write the pid file of " + job.name + ": " + std::strerror(errno));
    Log::line("started " + job.name + " (pid " + std::to_string(pid) + ")" + (job.safeMode ? " in safe mode" : ""));
}

void Launchd::stop(Job& job, Clock::time_point now) {
    // A job already Stopping keeps its first killAt, so repeated requests do not lengthen the
    // grace period.
    if (job.state != State::Running) return;
    ::kill(job.pid, SIGTERM);
    job.state = State::Stopping;
    job.killAt = now + stopGrace;
    Log::line("stopping " + job.name + " (pid " + std::to_string(job.pid) + ")");
}

void Launchd::exited(Job& job, int status, Clock::time_point now) {
    std::string how = WIFEXITED(status) ? "exited with status " + std::to_string(WEXITSTATUS(status))
                                        : "ended by signal " + std::to_string(WTERMSIG(status));
    // The life's length as the back-off below judges it, so the log shows why a start waits.
    const Clock::duration ranFor = now - job.startedAt;
    Log::line(job.name + " (pid " + std::to_string(job.pid) + ") " + how + " after " +
              std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(ranFor).count()) + " ms");
    // The file is removed only while it still names this process.
    if (PidFile::read(layout_.pidFile(job.name)) == job.pid) PidFile::remove(layout_.pidFile(job.name));
    // A stale socket would accept no connection; clients would only wait for the new one longer.
    ::unlink(layout_.socketFile(job.name).c_str());

    // Read before the state is reset below. A job that crashes while being stopped is neither
    // recorded nor put in safe mode.
    const bool asked = job.state == State::Stopping;
    const Ending ending = endingOf(status);
    const bool crashed = !asked && ending == Ending::crash;
    if (crashed) recordCrash(job, WTERMSIG(status));
    job.safeMode = crashed && job.safeModeAfterCrash;
    // Zero means no process: reap can no longer match the job, and shutdown waits until each job
    // has it.
    job.pid = 0;
    job.state = State::Waiting;
    const Clock::duration delay = asked ? Clock::duration::zero() : restartDelay(ending, ranFor, &job.quickExits);
    job.startAt = now + delay;
    if (delay > Clock::duration::zero())
        Log::line(job.name + " ended " + std::to_string(job.quickExits) + " time(s) in quick succession; starting it again in " +
                  std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(delay).count()) + " ms");
    // stop passes over dependents that are not Running. The others start again once this job runs.
    for (auto& other : jobs_)
        if (std::find(other.dependsOn.begin(), other.dependsOn.end(), job.name) != other.dependsOn.end())
            stop(other, now);
}

void Launchd::reap(Clock::time_point now) {
    // Several children can end behind one pending SIGCHLD, so it loops until waitpid has no more
    // to give.
    for (;;) {
        int status = 0;
        pid_t pid = ::waitpid(-1, &status, WNOHANG);
        if (pid <= 0) return;
        for (auto& job : jobs_)
            if (job.pid == pid) exited(job, status, now);
    }
}

int Launchd::run() {
    Log::setProcessName("launchd");
    int lock = LaunchdLock::acquire(layout_.launchdLock());
    if (lock < 0) {
        Log::line("the device is already booted, or its lock cannot be taken: " + std::string(std::strerror(errno)));
        return 1;
    }
    // Blocked signals stay pending until the wait below takes them, so a child that ends between
    // reap and the wait still wakes the loop.
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGCHLD, SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, sig);
    ::sigprocmask(SIG_BLOCK, &set, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    // Written only with the lock held, so a second launchd cannot overwrite the first one's pid.
    PidFile::write(layout_.pidFile("launchd"), ::getpid());
    Log::line("booting device at " + layout_.root());

    for (;;) {
        auto now = Clock::now();
        reap(now);
        if (!shuttingDown_) {
            for (auto& job : jobs_)
                if (job.state == State::Waiting && now >= job.startAt && dependenciesRunning(job)) start(job, now);
        }
        for (auto& job : jobs_) {
            if (job.state == State::Stopping && now >= job.killAt) {
                Log::line(job.name + " did not stop in time; killing it");
                ::kill(job.pid, SIGKILL);
                // Keeps SIGKILL from being sent and logged on each turn; the child's SIGCHLD wakes
                // the loop.
                job.killAt = Clock::time_point::max();
            }
        }
        if (shuttingDown_ && std::all_of(jobs_.begin(), jobs_.end(), [](const Job& j) { return j.pid == 0; })) break;

        // Children ending and requests to stop arrive as signals: with no start or kill due,
        // launchd sleeps until one comes.
        auto wakeAt = Clock::time_point::max();
        for (const auto& job : jobs_) {
            if (job.state == State::Stopping) wakeAt = std::min(wakeAt, job.killAt);
            // A job whose dependency is down sets no wake time: its startAt may be past, and the
            // loop would spin.
            if (!shuttingDown_ && job.state == State::Waiting && dependenciesRunning(job))
                wakeAt = std::min(wakeAt, job.startAt);
        }
        siginfo_t info{};
        int sig;
        if (wakeAt == Clock::time_point::max()) {
            sig = ::sigwaitinfo(&set, &info);
        } else {
            auto wait = std::max<Clock::duration>(wakeAt - Clock::now(), Clock::duration::zero());
            auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
            // 1.6 s becomes 1 s and 600000000 ns.
            timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
            sig = ::sigtimedwait(&set, &info, &ts);
        }
        // A timeout (-1) or SIGCHLD needs nothing here, as the next turn does the work.
        if ((sig == SIGTERM || sig == SIGINT || sig == SIGHUP) && !shuttingDown_) {
            Log::line("shutting down (signal " + std::to_string(sig) + ")");
            shuttingDown_ = true;
            // The sleep may have been long, so the grace period is counted from a fresh time.
            now = Clock::now();
            for (auto it = jobs_.rbegin(); it != jobs_.rend(); ++it) stop(*it, now);
        }
    }
    Log::line("shut down");
    // Removed while the lock is still held, so it cannot be the file of a launchd that boots next.
    PidFile::remove(layout_.pidFile("launchd"));
    ::close(lock);
    return 0;
}

} // namespace sim
