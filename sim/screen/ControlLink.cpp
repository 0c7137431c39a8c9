#include "ControlLink.h"

#include "sim/ControlClient.h"
#include "sim/DeviceProcesses.h"

namespace screen {

using nlohmann::json;

json ControlLink::call(const std::string& process, const json& request) {
    json reply;
    try {
        reply = sim::ControlClient::request(layout_.socketFile(process), request, timeout_);
    } catch (const sim::ControlError& e) {
        throw ProcessError(process + " is not answering: " + e.what(), true);
    }
    if (reply["ok"] != true) {
        const json& error = reply["error"];
        throw ProcessError(error.is_string() ? error.get<std::string>() : process + " refused the request", false);
    }
    return reply.contains("result") ? reply["result"] : json(nullptr);
}

pid_t ControlLink::pid(const std::string& process) { return sim::DeviceProcesses(layout_).runningPid(process); }

} // namespace screen
