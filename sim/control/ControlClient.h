#pragma once
// The client side of the device's control sockets (see ControlServer, ControlProtocol): one
// request, one reply, unwrapped into its result or one error.
#include "ControlError.h"
#include "sim/device/DeviceLayout.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>

namespace sim {

class ControlClient {
public:
    // The result of the request sent to the named process of the device. Throws ControlError; when
    // the process is unavailable, what() reads "<process> is not answering: <why>".
    static nlohmann::json call(const DeviceLayout& layout, const std::string& process, const nlohmann::json& request,
                               std::chrono::milliseconds timeout);
    // The same for whatever serves socketPath.
    static nlohmann::json call(const std::string& socketPath, const nlohmann::json& request,
                               std::chrono::milliseconds timeout);

    // The result's JSON text as the process wrote it, unread (see ControlServer::onText); an error
    // reply throws as call() does.
    static std::string callText(const DeviceLayout& layout, const std::string& process, const nlohmann::json& request,
                                std::chrono::milliseconds timeout);
    static std::string callText(const std::string& socketPath, const nlohmann::json& request, std::chrono::milliseconds timeout);

    // Pings the named process until the one its pid file names answers with that pid, and returns
    // the pid; 0 once the timeout passes. A pid equal to `previous` (a process on its way out) does
    // not count. `beforeEachTry` may throw to give up early (its exception passes through).
    static pid_t waitUntilReady(const DeviceLayout& layout, const std::string& process, std::chrono::milliseconds timeout,
                                pid_t previous = 0, const std::function<void()>& beforeEachTry = {});

    // Whether something accepts connections at socketPath right now.
    static bool reachable(const std::string& socketPath);
};

} // namespace sim
