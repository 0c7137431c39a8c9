// Timing a folder choice from the sheet until its durable save, shared by the folder and scale
// benchmarks (both run as SpringBoard, where the library acts).
#pragma once

#include <benchmark/benchmark.h>

#include <vector>

namespace bench {

// Each iteration chooses the next of the two folders in the sheet for Maps: the dispatch finds it
// by name, the host moves Maps and calls back, the library places the icon and the host writes
// IconState.plist to disk. Alternating makes every iteration a real move. Sets each iteration's
// manual time and returns the samples in seconds, in the order taken.
std::vector<double> timeMovesBetweenFolders(benchmark::State& state, const char* folderA, const char* folderB);

} // namespace bench
