#pragma once
// The device link of a running device: requests over the processes' control sockets, pids from
// their pid files (checked against /proc, see sim::DeviceProcesses). Thread-safe: every request
// opens its own connection.
#include "DeviceLink.h"

#include "sim/device/DeviceLayout.h"

#include <chrono>

namespace screen {

class ControlLink : public DeviceLink {
public:
    explicit ControlLink(sim::DeviceLayout layout, std::chrono::milliseconds timeout = std::chrono::seconds(10))
        : layout_(std::move(layout)), timeout_(timeout) {}

    nlohmann::json call(const std::string& process, const nlohmann::json& request) override;
    std::string callText(const std::string& process, const nlohmann::json& request) override;
    pid_t pid(const std::string& process) override;
    pid_t waitUntilReady(const std::string& process, std::chrono::milliseconds timeout) override;

private:
    sim::DeviceLayout layout_;
    std::chrono::milliseconds timeout_;
};

} // namespace screen
