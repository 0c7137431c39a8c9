#pragma once
// How the screen server reaches the device's processes: one request to a process's control
// socket, whether a process runs, and waiting for one to answer. An interface so that the
// screen's logic can be tested against a scripted device.
#include "sim/control/ControlError.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <sys/types.h>

namespace screen {

class DeviceLink {
public:
    virtual ~DeviceLink() = default;
    // The result of the request (see sim::ControlProtocol) sent to the named process; throws
    // sim::ControlError.
    virtual nlohmann::json call(const std::string& process, const nlohmann::json& request) = 0;
    // The same, the result as the JSON text the process wrote (see ControlServer::onText).
    virtual std::string callText(const std::string& process, const nlohmann::json& request) = 0;
    // The pid of the named device process while it runs, else 0.
    virtual pid_t pid(const std::string& process) = 0;
    // Waits until the named process answers; its pid, or 0 when the timeout passed first.
    virtual pid_t waitUntilReady(const std::string& process, std::chrono::milliseconds timeout) = 0;
};

} // namespace screen
