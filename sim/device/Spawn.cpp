#include "Spawn.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

extern char** environ;

namespace sim {

namespace {

// Messages from the forked side to the caller over a close-on-exec pipe: end of file without a
// failure message means the exec succeeded.
struct Message {
    int32_t kind; // 1: pid of the detached process, 2: errno of a failed step
    int32_t value;
    int32_t step; // which step failed (index into stepNames)
};
const char* const stepNames[] = {"", "open /dev/null", "open the log file", "change directory", "exec", "fork",
                                 "set up descriptors"};

struct Argv {
    std::vector<std::string> storage;
    std::vector<char*> ptrs;
    explicit Argv(const std::vector<std::string>& items) : storage(items) {
        for (auto& s : storage) ptrs.push_back(s.data());
        ptrs.push_back(nullptr);
    }
    char** get() { return ptrs.data(); }
};

void send(int fd, Message m) {
    [[maybe_unused]] ssize_t n = ::write(fd, &m, sizeof m);
}

// Runs in the forked child: only async-signal-safe calls from here on (the parent may have had
// other threads, whose locks the child inherits held). argv and envp were built before the fork
// for the same reason.
[[noreturn]] void execChild(const SpawnOptions& o, char** argv, char** envp, int reportFd, bool dieWithParent,
                            pid_t parent) {
    // The mask and ignored signals survive exec: a device process blocks its ending signals to
    // take them through its run loop, and a child would otherwise start deaf to SIGTERM.
    sigset_t all;
    sigemptyset(&all);
    ::sigprocmask(SIG_SETMASK, &all, nullptr);
    for (int sig = 1; sig < NSIG; ++sig)
        if (sig != SIGKILL && sig != SIGSTOP) ::signal(sig, SIG_DFL);
    if (dieWithParent) {
        // Asked for after the fork, so a parent that ended in between sent no signal: look.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(0);
    }
    // Out of the way of 0-2, which the dup2s below replace; the pipe may have come as one of them
    // when the parent started with a standard stream closed.
    int report = ::fcntl(reportFd, F_DUPFD_CLOEXEC, 10);
    if (report < 0) ::_exit(127);
    int in = ::open("/dev/null", O_RDONLY);
    if (in < 0) { send(report, {2, errno, 1}); ::_exit(127); }
    int out = o.logFile.empty() ? ::open("/dev/null", O_WRONLY)
                                : ::open(o.logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (out < 0) { send(report, {2, errno, 2}); ::_exit(127); }
    // The report pipe moves to 3 so that one call closes everything above it: whatever the parent
    // had open without close-on-exec (a terminal, a test runner's pipe) must not keep the peer
    // waiting for as long as the device process lives. The pipe itself stays close-on-exec, so a
    // successful exec reads as end of file on the parent's side.
    if (::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0 || ::dup3(report, 3, O_CLOEXEC) < 0) {
        send(report, {2, errno, 6});
        ::_exit(127);
    }
    report = 3;
    ::close_range(4, ~0U, 0);
    // Never the caller's directory, which the process would otherwise keep busy for its whole life.
    if (::chdir(o.workingDir.c_str()) != 0) { send(report, {2, errno, 3}); ::_exit(127); }
    ::execve(o.executable.c_str(), argv, envp);
    send(report, {2, errno, 4});
    ::_exit(127);
}

// Reads the messages until the pipe closes; returns false with *error on a reported failure.
bool readReport(int fd, pid_t* detachedPid, std::string* error) {
    Message m{};
    for (;;) {
        ssize_t n = ::read(fd, &m, sizeof m);
        if (n < 0 && errno == EINTR) continue;
        if (n != sizeof m) return true;
        if (m.kind == 1) {
            if (detachedPid) *detachedPid = m.value;
        } else if (m.kind == 2) {
            int step = m.step >= 0 && m.step < 7 ? m.step : 0;
            if (error) *error = std::string("cannot ") + stepNames[step] + ": " + std::strerror(m.value);
            return false;
        }
    }
}

// Makes the report pipe (p[0] to read, p[1] to write, both close-on-exec) and forks: the pid in
// the parent, 0 in the child, -1 with *error and no pipe left open when either fails.
pid_t forkWithReportPipe(int p[2], std::string* error) {
    if (::pipe2(p, O_CLOEXEC) != 0) {
        if (error) *error = std::string("pipe: ") + std::strerror(errno);
        return -1;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        if (error) *error = std::string("fork: ") + std::strerror(errno);
        ::close(p[0]);
        ::close(p[1]);
    }
    return pid;
}

} // namespace

pid_t Spawn::child(const SpawnOptions& o, std::string* error) {
    Argv argv(o.args.empty() ? std::vector<std::string>{o.executable} : o.args);
    Argv envp(o.env);
    int p[2];
    const pid_t parent = ::getpid();
    const pid_t pid = forkWithReportPipe(p, error);
    if (pid < 0) return -1;
    if (pid == 0) {
        ::close(p[0]);
        execChild(o, argv.get(), envp.get(), p[1], o.dieWithParent, parent);
    }
    ::close(p[1]);
    bool ok = readReport(p[0], nullptr, error);
    ::close(p[0]);
    if (!ok) {
        int st;
        while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {}
        return -1;
    }
    return pid;
}

pid_t Spawn::detached(const SpawnOptions& o, std::string* error) {
    Argv argv(o.args.empty() ? std::vector<std::string>{o.executable} : o.args);
    Argv envp(o.env);
    int p[2];
    const pid_t middle = forkWithReportPipe(p, error);
    if (middle < 0) return -1;
    if (middle == 0) {
        // A new session drops the caller's controlling terminal, and the second fork makes the
        // process an orphan that init reaps: not our child, so it survives us and needs no wait,
        // and (no session leader) it can never take a terminal again.
        ::close(p[0]);
        ::setsid();
        pid_t pid = ::fork();
        if (pid < 0) {
            send(p[1], {2, errno, 5});
            ::_exit(1);
        }
        if (pid > 0) {
            send(p[1], {1, pid, 0});
            ::_exit(0);
        }
        execChild(o, argv.get(), envp.get(), p[1], false, 0);
    }
    ::close(p[1]);
    pid_t pid = -1;
    // The grandchild holds the pipe's write end until its exec, so this reads its outcome too.
    bool ok = readReport(p[0], &pid, error);
    ::close(p[0]);
    int st;
    while (::waitpid(middle, &st, 0) < 0 && errno == EINTR) {}
    if (!ok) return -1;
    if (pid <= 0 && error) *error = "the detached process did not start";
    return pid > 0 ? pid : -1;
}

std::vector<std::string> Spawn::environmentWithRoot(const std::string& root) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, "SIMDEVICE_ROOT=", 15) != 0) env.emplace_back(*e);
    env.push_back("SIMDEVICE_ROOT=" + root);
    return env;
}

} // namespace sim
