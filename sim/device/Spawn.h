#pragma once
// Starting device processes. The child keeps no inherited descriptor: standard input is
// /dev/null, standard output and error go to its log file (or /dev/null), every other descriptor
// is closed, and its signal mask and dispositions are reset. Failures to start (no such
// executable, exec refused) come back to the caller instead of dying silently in the child.
#include <string>
#include <sys/types.h>
#include <vector>

namespace sim {

struct SpawnOptions {
    std::string executable;            // host path
    std::vector<std::string> args;     // argv, argv[0] included
    std::vector<std::string> env;      // the whole environment, "NAME=value"
    std::string workingDir = "/";
    std::string logFile;               // appended to; empty: /dev/null
    bool dieWithParent = false;        // SIGTERM when the spawning process ends
};

class Spawn {
public:
    // A child of this process. Returns its pid, or -1 with *error set.
    static pid_t child(const SpawnOptions& options, std::string* error);
    // A process in a new session that is not this process's child (double fork), so it outlives
    // the caller and never holds its terminal or pipes. Returns its pid, or -1 with *error set.
    static pid_t detached(const SpawnOptions& options, std::string* error);

    // This process's environment with SIMDEVICE_ROOT set to root.
    static std::vector<std::string> environmentWithRoot(const std::string& root);
};

} // namespace sim
