#pragma once
// The `simdevice` command: creates, boots and drives a simulated device (see SimDevice).
//
//   simdevice [--device DIR] <command> [arguments]
//   simdevice help [<command>] | <command> --help | --version
//
// The device is DIR, else $SIMDEVICE_DEVICE, else the default device
// $XDG_DATA_HOME/simdevice/default (~/.local/share/simdevice/default), which is created on first
// use by the commands that drive a device; an empty DIR is an error. Arguments must be UTF-8.
// Every command prints JSON (`log` prints the log's lines, `help` and `--version` text); an error
// is one line on standard error, whatever its arguments hold, and a non-zero exit status (1; 2 for
// a malformed command line). An unknown command touches no device.
#include <string>
#include <vector>

namespace sim {

class SimDeviceCommand {
public:
    static int main(int argc, char** argv);
    static int run(const std::vector<std::string>& args);

    // The help of every command, or of one ("settings" for its subcommands); empty for an
    // unknown name.
    static std::string help(const std::string& command = "");
};

} // namespace sim
