#pragma once
// The `simdevice` command: creates, boots and drives a simulated device (see SimDevice).
//
//   simdevice [--device DIR] <command> [arguments]
//
// The device is DIR, else $SIMDEVICE_DEVICE, else the default device
// $XDG_DATA_HOME/simdevice/default (~/.local/share/simdevice/default), which is created on first
// use; an empty DIR is an error. Arguments must be UTF-8. Results go to standard output (JSON where
// a command reports data); an error is one line on standard error, whatever its arguments hold,
// and a non-zero exit status (1; 2 for a malformed command line).
#include <string>
#include <vector>

namespace sim {

class SimDeviceCommand {
public:
    static int main(int argc, char** argv);
    static int run(const std::vector<std::string>& args);
};

} // namespace sim
