#include "SettingsCommand.h"

#include "sim/control/ControlClient.h"
#include "sim/control/ControlProtocol.h"
#include "sim/device/DeviceProcesses.h"

#include <stdexcept>

namespace sim {

using nlohmann::json;
using Command = ControlProtocol::Command;
using Process = ControlProtocol::Process;

json SettingsCommand::open(const DeviceLayout& layout, const std::vector<std::string>& rows, std::chrono::milliseconds timeout) {
    if (DeviceProcesses(layout).runningPid(Process::settings) == 0)
        ControlClient::call(layout, Process::springBoard, ControlProtocol::request(Command::openSettings), timeout);
    if (ControlClient::waitUntilReady(layout, Process::settings, timeout) == 0)
        throw std::runtime_error("the Settings app did not come up in time; see " + layout.logFile(Process::settings));
    return ControlClient::call(layout, Process::settings,
                               ControlProtocol::request(Command::settingsOpen, {{ControlProtocol::Argument::entry, entryLabel},
                                                                                {ControlProtocol::Argument::rows, rows}}),
                               timeout);
}

} // namespace sim
