#pragma once
// Shared between the loader's tests and the test libraries they inject: each injected library's
// initialiser records its file name here, so a test sees which ran and in what order.
#include <string>
#include <vector>

namespace loader::probe {

void record(const std::string& libraryFile);
std::vector<std::string> takeRecords();

} // namespace loader::probe
