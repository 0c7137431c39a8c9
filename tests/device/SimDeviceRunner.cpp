/*
 * Starts programs for the device tests and hands back their exit status and output, turning a
 * failed start into an ordinary result so that a test can report it instead of ending on an
 * exception.
 */
#include "SimDeviceRunner.h"

#include <stdexcept>

namespace devicetest {

// The first newline must also be the last character. Without the empty check, an empty text would
// pass: find gives npos, and size() - 1 wraps round to the same value.
bool isOneLine(const std::string& text) { return !text.empty() && text.find('\n') == text.size() - 1; }

std::string SimDeviceRunner::binary() { return SIMDEVICE_BINARY; }

CommandResult SimDeviceRunner::run(const std::string& program, const std::vector<std::string>& args,
                                   const std::map<std::string, std::string>& env, std::chrono::seconds timeout) {
    sim::HostCommandOptions options;
    options.environment = env;
    options.timeout = timeout;
    try {
        return sim::HostCommand::run(program, args, options);
    } catch (const std::runtime_error& e) {
        // The status keeps its default, and the exception's text goes where an error message would
        // be.
        CommandResult r;
        r.err = e.what();
        return r;
    }
}

CommandResult SimDeviceRunner::simdevice(const std::vector<std::string>& args,
                                         const std::map<std::string, std::string>& env) {
    return run(binary(), args, env);
}

} // namespace devicetest
