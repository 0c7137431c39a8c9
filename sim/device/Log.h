#pragma once
// One line per event on standard error, which for a device process is its log file under the
// device's /var/log: "<time> <process>[<pid>]: <message>". One write per line, so the lines of
// several processes sharing a file never interleave mid-line.
#include <string>

namespace sim {

class Log {
public:
    // The process name every line carries; defaults to "?".
    static void setProcessName(std::string name);
    static void line(const std::string& message);
};

} // namespace sim
