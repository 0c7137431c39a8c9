#pragma once
// The running processes of one device, found only through the device's own pid files. A pid is
// trusted only while /proc/<pid>/exe is the device's own executable for that name, so a stale
// pid file whose pid now belongs to some other program (or another device) is never signalled.
#include "DeviceLayout.h"

#include <string>
#include <sys/types.h>

namespace sim {

class DeviceProcesses {
public:
    explicit DeviceProcesses(DeviceLayout layout) : layout_(std::move(layout)) {}

    // The pid from the process's pid file when that pid runs the device's executable; else 0.
    pid_t runningPid(const std::string& name) const;
    // Sends sig to the named process after the check above; returns the pid signalled, or 0.
    pid_t signal(const std::string& name, int sig) const;
    // Whether pid runs the device's executable of that name (false for zombies and strangers).
    bool isDeviceProcess(pid_t pid, const std::string& name) const;

    // What /proc/<pid>/exe points at; empty when unreadable.
    static std::string executableOf(pid_t pid);

private:
    DeviceLayout layout_;
};

} // namespace sim
