/*
 * Turns a process name into a live pid in two steps, reading its pid file and then comparing the
 * pid's executable with the device's own, and signals only a pid that passes.
 */
#include "DeviceProcesses.h"

#include "PidFile.h"

#include <climits>
#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace sim {

std::string DeviceProcesses::executableOf(pid_t pid) {
    char buf[PATH_MAX];
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
    if (n <= 0) return {};
    return std::string(buf, static_cast<size_t>(n));
}

bool DeviceProcesses::isDeviceProcess(pid_t pid, const std::string& name) const {
    if (pid <= 0) return false;
    const std::string expected = layout_.executablePath(name);
    if (expected.empty()) return false;
    char real[PATH_MAX];
    // The kernel's exe link holds a resolved path, so symlinks in the expected path are resolved
    // too before the two are compared as strings.
    if (!::realpath(expected.c_str(), real)) return false;
    return executableOf(pid) == real;
}

pid_t DeviceProcesses::runningPid(const std::string& name) const {
    pid_t pid = PidFile::read(layout_.pidFile(name));
    return isDeviceProcess(pid, name) ? pid : 0;
}

pid_t DeviceProcesses::signal(const std::string& name, int sig) const {
    pid_t pid = runningPid(name);
    if (pid == 0) return 0;
    return ::kill(pid, sig) == 0 ? pid : 0;
}

} // namespace sim
