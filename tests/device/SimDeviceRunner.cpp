#include "SimDeviceRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <algorithm>

extern char** environ;

namespace devicetest {

std::string CommandResult::describe() const {
    return "status " + std::to_string(status) + (timedOut ? " (timed out)" : "") +
           (streamsHeldOpen ? " (its output streams stayed open after it ended)" : "") + "\nstdout: " + out +
           "\nstderr: " + err;
}

std::string SimDeviceRunner::binary() { return SIMDEVICE_BINARY; }

CommandResult SimDeviceRunner::run(const std::string& program, const std::vector<std::string>& args,
                                   const std::map<std::string, std::string>& envOverrides,
                                   std::chrono::seconds timeout) {
    CommandResult result;
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        std::string entry = *e;
        auto name = entry.substr(0, entry.find('='));
        if (!envOverrides.count(name)) env.push_back(entry);
    }
    for (const auto& [name, value] : envOverrides)
        if (!value.empty()) env.push_back(name + "=" + value);

    std::vector<char*> a, e;
    for (auto& s : argv) a.push_back(s.data());
    a.push_back(nullptr);
    for (auto& s : env) e.push_back(s.data());
    e.push_back(nullptr);

    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        result.err = "pipe failed";
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, a.data(), e.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (rc != 0) {
        ::close(out[0]);
        ::close(err[0]);
        result.err = std::string("cannot run ") + program + ": " + std::strerror(rc);
        return result;
    }

    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + timeout;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    bool reaped = false;
    int st = 0;
    while (open > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            result.streamsHeldOpen = reaped;
            break;
        }
        int n = ::poll(fds, 2, static_cast<int>(std::min<long>(left.count(), 200)));
        if (!reaped && ::waitpid(pid, &st, WNOHANG) == pid) {
            reaped = true;
            // Whatever still holds the streams once the command ended has inherited them.
            deadline = std::min(deadline, Clock::now() + std::chrono::seconds(5));
        }
        if (n <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[8192];
            ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
            if (got > 0) {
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
        if (result.timedOut) ::kill(pid, SIGKILL);
        while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {}
    }
    if (WIFEXITED(st)) result.status = WEXITSTATUS(st);
    return result;
}

CommandResult SimDeviceRunner::simdevice(const std::vector<std::string>& args,
                                         const std::map<std::string, std::string>& env) {
    return run(binary(), args, env);
}

} // namespace devicetest
