#pragma once
// simdevice's commands for how the device's display looks, on a booted device or not:
//   appearance [dark|light]         the device's appearance (AppleInterfaceStyle of
//                                   .GlobalPreferences: "Dark", or absent for light), written with
//                                   the device's own defaults tool, as the Settings app would;
//                                   without an argument, the current one
//   status-bar [--time T] [--battery-level N] [--battery-state S] [--wifi-bars N]
//              [--cellular-bars N] | --clear
//                                   fixes what the status bar shows (each option joins those set
//                                   before), or lets it run again (the file StatusBar reads on the
//                                   device)
//   create --appearance dark|light  a new device in that appearance
// Each prints one JSON object; a malformed command line throws std::invalid_argument. Built into
// simdevice, which loads no platform library: the files are read and written with libplist.
#include "CommandOptions.h"
#include "SimDevice.h"

#include <string>
#include <vector>

namespace sim {

class DisplayCommands {
public:
    static int appearance(SimDevice& device, const std::vector<std::string>& args);
    static int statusBar(SimDevice& device, const CommandOptions& options);

    // "dark" or "light", else std::invalid_argument.
    static void checkAppearance(const std::string& appearance);
    // Sets the appearance of the device ("dark" or "light").
    static void setAppearance(SimDevice& device, const std::string& appearance);
};

} // namespace sim
