#pragma once
// `simdevice settings open [<row label>…]`: brings up the device's Settings app (started by the
// home screen, as when its icon is tapped, unless it runs already), waits until it answers, and
// opens the Corbelle entry's pane, then the pane of each named row in turn. The other settings
// commands go to the running app as they are (see SettingsApp.h).
#include "sim/device/DeviceLayout.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <vector>

namespace sim {

class SettingsCommand {
public:
    static constexpr const char* entryLabel = "Corbelle";

    // The open pane's description. Throws std::runtime_error with one line that says what failed.
    static nlohmann::json open(const DeviceLayout& layout, const std::vector<std::string>& rows,
                               std::chrono::milliseconds timeout);
};

} // namespace sim
