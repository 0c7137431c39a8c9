#pragma once
// How the screen server reaches the device's processes: one request to a process's control
// socket, and whether a process runs. An interface so that the screen's logic can be tested
// against a scripted device.
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <sys/types.h>

namespace screen {

class ProcessError : public std::runtime_error {
public:
    // unavailable: the process could not be reached or did not answer; otherwise it refused the
    // request, and what() is its one-line reason.
    ProcessError(const std::string& what, bool unavailable) : std::runtime_error(what), unavailable_(unavailable) {}
    bool unavailable() const noexcept { return unavailable_; }

private:
    bool unavailable_;
};

class DeviceLink {
public:
    virtual ~DeviceLink() = default;
    // The result of {"command": …} sent to the named process; throws ProcessError.
    virtual nlohmann::json call(const std::string& process, const nlohmann::json& request) = 0;
    // The pid of the named device process while it runs, else 0.
    virtual pid_t pid(const std::string& process) = 0;
};

} // namespace screen
