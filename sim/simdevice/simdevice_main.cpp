// The `simdevice` command (see SimDeviceCommand.h).
#include "SimDeviceCommand.h"

int main(int argc, char** argv) { return sim::SimDeviceCommand::main(argc, argv); }
