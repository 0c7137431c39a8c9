#pragma once
// The device's `killall`: `killall [-SIGNAL] <name>...` signals the device's own processes of
// those names (default SIGTERM). Only processes found through the device's pid files, and only
// while they run the device's executable of that name, are signalled; nothing outside the
// device is ever touched. Exit status 0 when every name matched a process, 1 otherwise.
#include <string>
#include <vector>

namespace sim {

class KillallTool {
public:
    static int main(int argc, char** argv);
    static int run(const std::vector<std::string>& args);
    // "TERM", "SIGTERM", "15" -> 15; 0 when unknown.
    static int signalNumber(std::string name);
};

} // namespace sim
