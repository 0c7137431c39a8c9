// The device's `killall` tool (see KillallTool.h).
#include "KillallTool.h"

int main(int argc, char** argv) { return sim::KillallTool::main(argc, argv); }
