#pragma once
// The client side of a control socket (see ControlServer): one request, one reply.
#include <nlohmann/json.hpp>

#include <chrono>
#include <stdexcept>
#include <string>

namespace sim {

// The socket could not be reached, or the peer did not answer in time or answered garbage.
class ControlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ControlClient {
public:
    // Sends the request and returns the reply object ({"ok":…}). Throws ControlError.
    static nlohmann::json request(const std::string& socketPath, const nlohmann::json& request,
                                  std::chrono::milliseconds timeout);
    // Whether something accepts connections at socketPath right now.
    static bool reachable(const std::string& socketPath);
};

} // namespace sim
