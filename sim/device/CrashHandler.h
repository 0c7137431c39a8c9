#pragma once
// A device process's last words: on a crash signal (see CrashReport::isCrashSignal) it writes one
// line to its log, "<time> <process>[<pid>]: crashed: SIGSEGV (Segmentation fault)", then dies
// of that very signal, so launchd sees how it ended. It takes over from a sanitizer's handler of
// those signals: a signal sent from outside then ends the process the same way in every build.
// An uncaught exception's ending writes its own lines and aborts past this handler.
#include <string>

namespace sim {

class CrashHandler {
public:
    // Call once, early in main(), with the name the process's log lines carry.
    static void install(const std::string& processName);
};

} // namespace sim
