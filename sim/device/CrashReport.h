#pragma once
// The device's record of the last crash of one of its processes, as launchd writes it when a job
// ends by a crash and `simdevice status` shows it as "lastCrash":
//   {"process": "SpringBoard", "pid": 123, "time": "2024-05-04T12:00:00Z", "signal": "SIGABRT",
//    "exception": "NSRangeException" | null, "reason": "<the exception's reason, or the signal's>"}
// An uncaught exception ends a process in abort; its name and reason come from the process's own
// log line ("*** Terminating app due to uncaught exception '<name>', reason: '<reason>'").
#include "DeviceLayout.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <sys/types.h>

namespace sim {

struct CrashReport {
    std::string process;
    pid_t pid = 0;
    std::string time; // UTC, ISO 8601
    int signal = 0;
    std::optional<std::string> exception;
    std::string reason;

    nlohmann::json toJson() const;

    // Signals that end a process by a crash (SIGSEGV, SIGBUS, SIGILL, SIGABRT, SIGFPE, SIGTRAP).
    static bool isCrashSignal(int signal);
    // "SIGSEGV"; "signal N" for one without a name here.
    static std::string signalName(int signal);

    // The report of a process that ended by a crash signal now, with the exception named by the
    // last uncaught-exception line in the log text it wrote during its life.
    static CrashReport of(const std::string& process, pid_t pid, int signal, const std::string& logText);

    // Written atomically to the device's crash record; false when it cannot be.
    static bool write(const DeviceLayout& layout, const CrashReport& report);
    // The recorded last crash as JSON, or null when there is none (or it cannot be read).
    static nlohmann::json last(const DeviceLayout& layout);
};

} // namespace sim
