#pragma once
// A pid file under the device's /var/run: the decimal pid and a newline. Written atomically so a
// reader never sees half a number.
#include <string>
#include <sys/types.h>

namespace sim {

class PidFile {
public:
    static bool write(const std::string& path, pid_t pid);
    // 0 when the file is missing or does not hold exactly one positive pid.
    static pid_t read(const std::string& path);
    static void remove(const std::string& path);
};

} // namespace sim
