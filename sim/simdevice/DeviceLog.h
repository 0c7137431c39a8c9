#pragma once
// The logs of a device's processes (/var/log/<process>.log), as `simdevice log` shows them: the
// lines as written, or each as an object, and new lines as they are appended (--follow).
#include "sim/device/DeviceLayout.h"

#include <nlohmann/json.hpp>

#include <ostream>
#include <string>
#include <vector>

namespace sim {

class DeviceLog {
public:
    explicit DeviceLog(DeviceLayout layout) : layout_(std::move(layout)) {}

    // The device's processes that have written a log, in the order of DeviceLayout::executables.
    std::vector<std::string> processes() const;
    // Throws std::runtime_error unless name is one of the device's own processes (the argument
    // never becomes a path otherwise).
    static void requireProcess(const std::string& name);

    // A line "2024-05-01 12:00:00.123 SpringBoard[42]: text" as {time, process, pid, message}; a
    // line of another form (a sanitizer's report) as {time: null, process (the log's), pid: null,
    // message: the line}.
    static nlohmann::json parseLine(const std::string& process, const std::string& line);

    // The whole log of a process.
    void write(const std::string& process, std::ostream& out, bool asJson) const;
    // Writes the lines the processes' logs get from now on (all processes when none is named,
    // also those whose log appears later) until this process is interrupted. Throws
    // std::runtime_error when the log folder cannot be watched.
    [[noreturn]] void follow(const std::vector<std::string>& processes, std::ostream& out, bool asJson) const;

private:
    DeviceLayout layout_;
};

} // namespace sim
