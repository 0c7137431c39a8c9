#pragma once
// Runs the `simdevice` command (or any program) as a child with its output captured, through
// sim::HostCommand with a time limit: a device process that kept an inherited stream open shows
// up as streamsHeldOpen instead of a hang.
#include "sim/hostcommand/HostCommand.h"

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace devicetest {

using CommandResult = sim::HostCommandResult;

// Whether a message is one line, ended by its newline, as every error of simdevice is.
bool isOneLine(const std::string& text);

class SimDeviceRunner {
public:
    // The simdevice binary of this build.
    static std::string binary();
    // Runs program with args. env entries override (an empty value removes the variable). A
    // program that cannot start gives status -1 with the reason in err.
    static CommandResult run(const std::string& program, const std::vector<std::string>& args,
                             const std::map<std::string, std::string>& env = {},
                             std::chrono::seconds timeout = std::chrono::seconds(150));
    static CommandResult simdevice(const std::vector<std::string>& args,
                                   const std::map<std::string, std::string>& env = {});
};

} // namespace devicetest
