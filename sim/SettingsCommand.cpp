/*
 * Opens a pane in the Settings app from outside the app: has SpringBoard start it when it is not
 * running, pings until it answers, then sends it the entry and rows to open. Requests go to the
 * processes' control sockets.
 */
#include "SettingsCommand.h"

#include "ControlClient.h"
#include "DeviceProcesses.h"
#include "SettingsLauncher.h"

#include <stdexcept>
#include <thread>

namespace sim {

using nlohmann::json;

namespace {
json call(const DeviceLayout& layout, const std::string& process, const json& request, std::chrono::milliseconds timeout) {
    json reply;
    try {
        reply = ControlClient::request(layout.socketFile(process), request, timeout);
    } catch (const ControlError& e) {
        throw std::runtime_error(process + " is not answering: " + e.what());
    }
    // A reply without "ok" counts as failed too, since operator[] gives null for a missing key.
    if (reply["ok"] != true) {
        const json& error = reply["error"];
        throw std::runtime_error(error.is_string() ? error.get<std::string>() : std::string("the command failed"));
    }
    return reply["result"];
}
} // namespace

json SettingsCommand::open(const DeviceLayout& layout, const std::vector<std::string>& rows, std::chrono::milliseconds timeout) {
    DeviceProcesses procs(layout);
    // The deadline covers the wait for the app; the calls before and after that wait get the full
    // timeout for themselves.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    if (procs.runningPid(SettingsLauncher::processName) == 0)
        call(layout, "SpringBoard", {{"command", "open-settings"}}, timeout);
    // The app answers once its main run loop runs.
    for (;;) {
        const pid_t pid = procs.runningPid(SettingsLauncher::processName);
        if (pid != 0) {
            try {
                json reply = ControlClient::request(layout.socketFile(SettingsLauncher::processName), {{"command", "ping"}},
                                                    std::chrono::seconds(5));
                // The pid must match, so that an answer from an earlier instance of the app does
                // not end the wait. A malformed reply is treated like no answer and asked for
                // again.
                if (reply["ok"] == true && reply["result"].value("pid", 0) == pid) break;
            } catch (const ControlError&) {
            } catch (const json::exception&) {
            }
        }
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("the Settings app did not come up in time; see " + layout.logFile(SettingsLauncher::processName));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return call(layout, SettingsLauncher::processName, {{"command", "settings-open"}, {"entry", entryLabel}, {"rows", rows}},
                timeout);
}

} // namespace sim
