#pragma once
// Runs the `simdevice` command (or any program) as a child with its output captured. Reading
// goes on until both streams close, so a device process that kept an inherited stream open
// would show up as a time-out instead of a hang.
#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace devicetest {

struct CommandResult {
    int status = -1; // exit status; -1 when ended by a signal or killed for taking too long
    std::string out;
    std::string err;
    bool timedOut = false;
    bool streamsHeldOpen = false; // the command ended but something it started kept its output open
    // For failure messages.
    std::string describe() const;
};

class SimDeviceRunner {
public:
    // The simdevice binary of this build.
    static std::string binary();
    // Runs program with args. env entries override (an empty value removes the variable).
    static CommandResult run(const std::string& program, const std::vector<std::string>& args,
                             const std::map<std::string, std::string>& env = {},
                             std::chrono::seconds timeout = std::chrono::seconds(150));
    static CommandResult simdevice(const std::vector<std::string>& args,
                                   const std::map<std::string, std::string>& env = {});
};

} // namespace devicetest
