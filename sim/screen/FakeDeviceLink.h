#pragma once
// A scripted device for the screen's tests: processes with pids, a screen that SpringBoard
// describes, and a record of every request. Requests other than "screen" and "settings-show"
// answer from `answers` by command (a missing one answers null), or fail as `refusals` says.
// A running process is ready at once.
#include "DeviceLink.h"

#include "sim/control/ControlProtocol.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace screen {

class FakeDeviceLink : public DeviceLink {
public:
    std::map<std::string, pid_t> pids{{"SpringBoard", 100}};
    nlohmann::json homeScreen;   // what "screen" answers
    // Set: "screen" answers it as layoutGeneration and leaves dock and pages out for a request
    // that holds it.
    std::optional<uint64_t> layoutGeneration;
    nlohmann::json settingsPane; // what "settings-show" answers
    std::map<std::string, nlohmann::json> answers;
    std::map<std::string, std::string> refusals; // command -> the process's error
    bool unreachable = false;                    // every request fails as if nobody listened
    std::function<void(const std::string& command)> onCall; // runs first, under the lock

    nlohmann::json call(const std::string& process, const nlohmann::json& request) override {
        std::lock_guard lock(mutex);
        const std::string command = request.value(sim::ControlProtocol::command, "");
        calls.push_back({process, request});
        if (onCall) onCall(command);
        if (unreachable || pids.count(process) == 0 || pids[process] == 0)
            throw sim::ControlError(process + " is not answering", true);
        if (auto r = refusals.find(command); r != refusals.end()) throw sim::ControlError(r->second, false);
        if (command == sim::ControlProtocol::Command::screen) {
            if (!layoutGeneration) return homeScreen;
            nlohmann::json screen = homeScreen;
            screen["layoutGeneration"] = *layoutGeneration;
            if (request.value("layoutGeneration", uint64_t(0)) == *layoutGeneration) {
                screen.erase("dock");
                screen.erase("pages");
            }
            return screen;
        }
        if (command == sim::ControlProtocol::Command::settingsShow) return settingsPane;
        auto a = answers.find(command);
        return a == answers.end() ? nlohmann::json(nullptr) : a->second;
    }
    std::string callText(const std::string& process, const nlohmann::json& request) override {
        if (request.value(sim::ControlProtocol::command, "") == sim::ControlProtocol::Command::screenAlerts) {
            call(process, request); // recorded, and refused as any request
            std::lock_guard lock(mutex);
            return homeScreen.value("alerts", nlohmann::json::array()).dump();
        }
        return call(process, request).dump();
    }
    pid_t pid(const std::string& process) override {
        std::lock_guard lock(mutex);
        auto it = pids.find(process);
        return it == pids.end() ? 0 : it->second;
    }
    pid_t waitUntilReady(const std::string& process, std::chrono::milliseconds) override {
        return unreachable ? 0 : pid(process);
    }

    // The requests other than the looks that every state takes.
    std::vector<nlohmann::json> actions() {
        std::lock_guard lock(mutex);
        std::vector<nlohmann::json> out;
        for (const auto& c : calls)
            if (const auto& command = c.request[sim::ControlProtocol::command];
                command != sim::ControlProtocol::Command::screen && command != sim::ControlProtocol::Command::settingsShow)
                out.push_back(c.request);
        return out;
    }

    struct Call {
        std::string process;
        nlohmann::json request;
    };
    std::vector<Call> calls;
    std::mutex mutex;
};

// A small home screen: Maps and a "Utilities" folder on page 1, Settings on page 2, Phone in the dock.
inline nlohmann::json sampleHomeScreen() {
    using nlohmann::json;
    auto app = [](const char* id, const char* name) { return json{{"kind", "app"}, {"bundleId", id}, {"displayName", name}}; };
    return json{
        {"systemVersion", "14.4.1"},
        {"dock", json::array({app("com.apple.mobilephone", "Phone")})},
        {"pages", json::array({json::array({app("com.apple.Maps", "Maps"),
                                            json{{"kind", "folder"}, {"displayName", "Utilities"},
                                                 {"pages", json::array({json::array({app("com.apple.calculator", "Calculator")}),
                                                                        json::array({app("com.apple.compass", "Compass")})})}}}),
                               json::array({app("com.apple.Preferences", "Settings")})})},
        {"menu", nullptr},
        {"alerts", json::array()},
    };
}

} // namespace screen
