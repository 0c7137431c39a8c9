/*
 * Sends a signal to a device's processes by name. run checks the device root, takes an optional
 * signal from the first argument through signalNumber, then asks DeviceProcesses to signal each
 * remaining name that is one of the device's executables. A name that matches nothing is reported
 * and makes the exit status 1, but the names after it are still handled.
 */
#include "KillallTool.h"

#include "sim/device/DeviceLayout.h"
#include "sim/device/DeviceProcesses.h"

#include <charconv>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <utility>

namespace sim {

int KillallTool::signalNumber(std::string name) {
    if (name.rfind("SIG", 0) == 0) name = name.substr(3);
    static const std::pair<const char*, int> names[] = {
        {"HUP", SIGHUP},   {"INT", SIGINT},   {"QUIT", SIGQUIT}, {"ABRT", SIGABRT}, {"KILL", SIGKILL},
        {"USR1", SIGUSR1}, {"SEGV", SIGSEGV}, {"USR2", SIGUSR2}, {"TERM", SIGTERM}, {"STOP", SIGSTOP},
        {"CONT", SIGCONT},
    };
    // Names match in capitals only; "term" is neither a name here nor a number and gives 0.
    for (const auto& [n, sig] : names)
        if (name == n) return sig;
    int number = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), number);
    // The whole text must be a number from 1 to NSIG - 1. Zero is refused, as it is the result for
    // an unknown signal.
    if (ec == std::errc() && end == name.data() + name.size() && number > 0 && number < NSIG) return number;
    return 0;
}

int KillallTool::run(const std::vector<std::string>& args) {
    const char* root = std::getenv("SIMDEVICE_ROOT");
    if (!root || root[0] != '/') {
        std::cerr << "killall: not on a device: SIMDEVICE_ROOT is not set\n";
        return 1;
    }
    DeviceLayout layout(root);
    if (!layout.exists()) {
        std::cerr << "killall: not on a device: " << root << " is no device root\n";
        return 1;
    }
    int sig = SIGTERM;
    size_t i = 0;
    // Only the first argument can be a signal, and a lone "-" counts as a name.
    if (i < args.size() && args[i].size() > 1 && args[i][0] == '-') {
        sig = signalNumber(args[i].substr(1));
        if (sig == 0) {
            std::cerr << "killall: unknown signal " << args[i].substr(1) << "\n";
            return 1;
        }
        ++i;
    }
    if (i >= args.size()) {
        std::cerr << "usage: killall [-SIGNAL] <name>...\n";
        return 1;
    }
    DeviceProcesses procs(layout);
    int status = 0;
    for (; i < args.size(); ++i) {
        const std::string& name = args[i];
        // Only names of the device's own executables: a name is never turned into a path.
        if (!DeviceLayout::executable(name) || procs.signal(name, sig) == 0) {
            std::cerr << "killall: no matching processes for " << name << "\n";
            status = 1;
        }
    }
    return status;
}

int KillallTool::main(int argc, char** argv) { return run(std::vector<std::string>(argv + 1, argv + argc)); }

} // namespace sim
