#pragma once
// The device's status bar as the screen draws it: the clock shows the device's time in its
// locale's format, unless a status-bar override fixes the time (as the platform's simulator
// offers for screenshots). The override is kept in the device's
// /var/mobile/Library/SpringBoard/StatusBarOverrides.plist ({time = "9:41";}), so it stays
// through resprings and boots until it is cleared. Read here in the device's home screen, under
// its device root.
#include "DeviceLayout.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace sim {

class StatusBar {
public:
    static constexpr const char* overridesFile = "/var/mobile/Library/SpringBoard/StatusBarOverrides.plist";
    static constexpr size_t maxTimeLength = 32;
    // The other overrides' keys in the file: batteryLevel 0-100, batteryState "charging" |
    // "charged" | "discharging", wifiBars 0-3, cellularBars 0-4.
    static constexpr const char* batteryLevelKey = "batteryLevel";
    static constexpr const char* batteryStateKey = "batteryState";
    static constexpr const char* wifiBarsKey = "wifiBars";
    static constexpr const char* cellularBarsKey = "cellularBars";

    // The override's text, if one is set (simdevice status-bar writes it; see DisplayCommands).
    static std::optional<std::string> timeOverride();

    // What the screen needs to draw the clock: {"timeOverride": text or null, "locale": the
    // device's locale ("en_US"), "utcOffsetMinutes": the device's offset from UTC now}. The screen
    // formats the time itself, so the clock runs without the device being asked every minute.
    // Also each other override that is set and within its range (batteryLevel, batteryState,
    // wifiBars, cellularBars), else null: the screen draws its own glyphs then.
    static nlohmann::json describe();
};

} // namespace sim
