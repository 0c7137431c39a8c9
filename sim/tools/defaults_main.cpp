// The device's `defaults` tool (see DefaultsTool.h).
#include "DefaultsTool.h"

int main(int argc, char** argv) { return sim::DefaultsTool::main(argc, argv); }
