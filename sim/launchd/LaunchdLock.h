#pragma once
// The lock that says a device is booted: a POSIX record lock on the device's launchd.lock, held
// by its launchd for as long as it runs and released by the kernel however it ends. Others only
// test it (F_GETLK), which takes nothing, so asking never disturbs a launchd that is starting.
#include <string>
#include <sys/types.h>

namespace sim {

class LaunchdLock {
public:
    // Takes the lock for this process; returns the descriptor to keep open, or -1 when another
    // process holds it or it cannot be taken.
    static int acquire(const std::string& path);
    // The pid of the process holding the lock, or 0 when nobody does.
    static pid_t holder(const std::string& path);
};

} // namespace sim
