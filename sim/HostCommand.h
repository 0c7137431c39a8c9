#pragma once
// Runs a program of this machine (dpkg, node) for simdevice, never through a shell: the arguments
// reach it as given. Standard input is /dev/null; its output and errors are collected.
#include <optional>
#include <string>
#include <vector>

namespace sim {

struct HostCommandResult {
    int status = -1;  // the exit status; 128 + signal when a signal ended it
    std::string out;
    std::string err;
    // The last non-empty line of err, for one-line messages ("" when there is none).
    std::string lastErrorLine() const;
};

class HostCommand {
public:
    // The full path of a program found on PATH, or none.
    static std::optional<std::string> find(const std::string& program);
    // Runs program (a full path) with args (argv[0] excluded). extraEnv entries ("NAME=value")
    // are added to this process's environment. Throws std::runtime_error when it cannot start.
    static HostCommandResult run(const std::string& program, const std::vector<std::string>& args,
                                 const std::vector<std::string>& extraEnv = {});
};

} // namespace sim
