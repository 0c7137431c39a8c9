#pragma once
// The Settings app's control commands (the device's Preferences process): each drives the
// settings host as the user would and answers with the pane shown afterwards (see
// SettingsDescription).
//
//   settings-open {entry, rows: [label…]}  closes every pane, opens the entry, then each row's pane
//   settings-show {}
//   settings-set {key, value}              value: a boolean, a number or text ("on"/"off" for a switch)
//   settings-scroll {y}                    y: a number or its text
//   settings-tap {title}                   a bar button, a button row or a link row
//   settings-back {}
//
// It also tells the device's screen when the pane shown changes (DeviceProcess::reportChanges).
#include "sim/process/DeviceProcess.h"

#include "SettingsHost.h"

namespace sim {

class SettingsApp {
public:
    static void serve(DeviceProcess& process, SettingsHost& host);
};

} // namespace sim
