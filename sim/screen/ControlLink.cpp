/*
 * Forwards each request to sim::ControlClient with the stored layout, and asks a DeviceProcesses
 * made for that one call for pids. Requests wait under the link's own timeout_, while
 * waitUntilReady uses the timeout its caller passes.
 */
#include "ControlLink.h"

#include "sim/control/ControlClient.h"
#include "sim/device/DeviceProcesses.h"

namespace screen {

using nlohmann::json;

json ControlLink::call(const std::string& process, const json& request) {
    return sim::ControlClient::call(layout_, process, request, timeout_);
}

std::string ControlLink::callText(const std::string& process, const json& request) {
    return sim::ControlClient::callText(layout_, process, request, timeout_);
}

pid_t ControlLink::pid(const std::string& process) { return sim::DeviceProcesses(layout_).runningPid(process); }

pid_t ControlLink::waitUntilReady(const std::string& process, std::chrono::milliseconds timeout) {
    return sim::ControlClient::waitUntilReady(layout_, process, timeout);
}

} // namespace screen
