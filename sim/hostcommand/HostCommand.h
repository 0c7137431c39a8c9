#pragma once
// Runs a program of this machine (dpkg, node, the simdevice command under test), never through a
// shell: the arguments reach it as given. Standard input is /dev/null; its output and errors are
// collected apart. Reading goes on until both streams close, so a program that leaves something
// holding them (a process that inherited them) is seen: with a time limit, as streamsHeldOpen
// rather than a hang.
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sim {

struct HostCommandResult {
    int status = -1; // the exit status; 128 + signal when a signal ended it (or it was killed at its limit)
    std::string out;
    std::string err;
    bool timedOut = false;        // killed, or given up on, at the time limit
    bool streamsHeldOpen = false; // it ended, but something it started kept its output open
    bool stopped = false;         // killed because onOutput asked to stop
    // The last non-empty line of err, for one-line messages ("" when there is none).
    std::string lastErrorLine() const;
    // Status, flags and both streams, for failure messages.
    std::string describe() const;
};

struct HostCommandOptions {
    // Changes to this process's environment for the program: each name gets its value; an
    // empty value removes the name.
    std::map<std::string, std::string> environment;
    // With a limit, a program still running when it passes is killed (SIGKILL); once it has
    // ended, whatever still holds its streams gets at most heldOpenGrace more. Without one, the
    // call waits as long as the streams stay open.
    std::optional<std::chrono::milliseconds> timeout;
    std::chrono::milliseconds heldOpenGrace{5000};
    // With it, standard output goes to it as it comes instead of into out, so a large output is
    // never held whole; it returns false to stop the program (SIGKILL), and may throw, which
    // kills the program and reaches the caller.
    std::function<bool(const char* data, size_t size)> onOutput;
};

class HostCommand {
public:
    // The full path of a program found on PATH, or none.
    static std::optional<std::string> find(const std::string& program);
    // Runs program (a full path) with args (argv[0] excluded). Throws std::runtime_error when it
    // cannot start.
    static HostCommandResult run(const std::string& program, const std::vector<std::string>& args,
                                 const HostCommandOptions& options = {});
};

} // namespace sim
