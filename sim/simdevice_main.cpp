// The `simdevice` command (see SimDevice.h).
#include "SimDevice.h"

int main(int argc, char** argv) { return sim::SimDevice::main(argc, argv); }
