/*
 * Runs one program to its end with posix_spawn and gathers what it writes. run builds the argument
 * and environment arrays, gives the child two pipes, then loops on poll, moving bytes into the
 * result or to onOutput while checking whether the child has ended. The loop ends when both pipes
 * close, the deadline passes or onOutput wants no more; after it the child is killed if need be
 * and reaped for its status. The result's own methods only format what run collected.
 */
#include "HostCommand.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace sim {

namespace {

using Clock = std::chrono::steady_clock;

// Leaves out the inherited entries that changes names, then adds the new values, so an old value
// cannot stand beside its replacement. With {A: "1", B: ""}, A gets 1 and B is gone.
std::vector<std::string> environmentWith(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry = *e;
        if (!changes.count(entry.substr(0, entry.find('=')))) env.push_back(entry);
    }
    for (const auto& [name, value] : changes)
        if (!value.empty()) env.push_back(name + "=" + value);
    return env;
}

// The pointers lead into strings, which must outlive them unchanged; exec finds the end of the
// array by the closing null.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (auto& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

// As in a shell, an ending by SIGKILL (9) gives 137.
int statusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    return WIFSIGNALED(waitStatus) ? 128 + WTERMSIG(waitStatus) : -1;
}

} // namespace

// Walks back from the end, trimming blanks and line ends before it cuts a line. "a\nb \n\n" is
// trimmed to end at 3, the newline before that is at 1, and "b" is returned.
std::string HostCommandResult::lastErrorLine() const {
    size_t end = err.size();
    while (end > 0) {
        while (end > 0 && (err[end - 1] == '\n' || err[end - 1] == '\r' || err[end - 1] == ' ')) --end;
        const size_t start = err.rfind('\n', end == 0 ? 0 : end - 1);
        const size_t from = start == std::string::npos ? 0 : start + 1;
        if (end > from) return err.substr(from, end - from);
        if (start == std::string::npos) break;
        end = start;
    }
    return {};
}

std::string HostCommandResult::describe() const {
    return "status " + std::to_string(status) + (timedOut ? " (timed out)" : "") +
           (streamsHeldOpen ? " (its output streams stayed open after it ended)" : "") + "\nstdout: " + out +
           "\nstderr: " + err;
}

std::optional<std::string> HostCommand::find(const std::string& program) {
    // A name with a slash is taken as a path and tested as it stands, without a search.
    if (program.find('/') != std::string::npos)
        return ::access(program.c_str(), X_OK) == 0 ? std::optional<std::string>(program) : std::nullopt;
    const char* path = std::getenv("PATH");
    std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t colon = dirs.find(':', start);
        std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (!dir.empty()) {
            std::string candidate = dir + "/" + program;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return std::nullopt;
}

HostCommandResult HostCommand::run(const std::string& program, const std::vector<std::string>& args,
                                   const HostCommandOptions& options) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = environmentWith(options.environment);
    std::vector<char*> a = pointers(argv), e = pointers(env);

    int out[2], err[2];
    // Close-on-exec keeps the pipes' own descriptors out of the program; the copies dup2 makes as
    // 1 and 2 do not carry the flag.
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("cannot run " + program + ": " + std::strerror(errno));
    if (::pipe2(err, O_CLOEXEC) != 0) {
        // Saved first, as close may change errno.
        const int error = errno;
        ::close(out[0]);
        ::close(out[1]);
        throw std::runtime_error("cannot run " + program + ": " + std::strerror(error));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, a.data(), e.data());
    // The write ends are closed here next: while this process held them, the pipes would never
    // report their end.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (rc != 0) {
        ::close(out[0]);
        ::close(err[0]);
        // posix_spawn returns its error number instead of setting errno.
        throw std::runtime_error("cannot run " + program + ": " + std::strerror(rc));
    }

    HostCommandResult result;
    std::optional<Clock::time_point> deadline;
    if (options.timeout) deadline = Clock::now() + *options.timeout;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    bool reaped = false;
    int st = 0;
    while (open > 0) {
        // A short wait at most, so the program is reaped as it ends even while its streams stay open.
        long waitMs = 200;
        if (deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
            if (left <= 0) {
                result.timedOut = true;
                // Past the deadline, a program already reaped means that only its streams were
                // still open.
                result.streamsHeldOpen = reaped;
                break;
            }
            waitMs = std::min(left, waitMs);
        }
        const int n = ::poll(fds, 2, static_cast<int>(waitMs));
        // Once reaped, the pid may belong to another process, so reaped bars every later wait and
        // kill.
        if (!reaped && ::waitpid(pid, &st, WNOHANG) == pid) {
            reaped = true;
            // Whatever still holds the streams once the program ended has inherited them.
            if (deadline) deadline = std::min(*deadline, Clock::now() + options.heldOpenGrace);
        }
        if (n < 0 && errno != EINTR) break;
        if (n <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            // A closed stream has descriptor -1, which poll skips. A hang-up is read too, so the
            // bytes left in the pipe are drained before read returns 0.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[8192];
            const ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
            if (got > 0 && i == 0 && options.onOutput) {
                bool more = false;
                try {
                    more = options.onOutput(buf, static_cast<size_t>(got));
                } catch (...) {
                    // The exception leaves run here, so the pipes and the child are cleaned up
                    // first.
                    for (auto& f : fds)
                        if (f.fd >= 0) ::close(f.fd);
                    if (!reaped) {
                        ::kill(pid, SIGKILL);
                        while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {}
                    }
                    throw;
                }
                if (!more) {
                    result.stopped = true;
                    // The break leaves only the inner loop; zero open streams end the outer one.
                    open = 0;
                    break;
                }
            } else if (got > 0) {
                sinks[i]->append(buf, static_cast<size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0) ::close(f.fd);
    if (!reaped) {
        if (result.timedOut || result.stopped) ::kill(pid, SIGKILL);
        // A signal can interrupt the wait, which is then simply repeated.
        while (::waitpid(pid, &st, 0) < 0)
            if (errno != EINTR) throw std::runtime_error("lost " + program);
    }
    result.status = statusOf(st);
    return result;
}

} // namespace sim
