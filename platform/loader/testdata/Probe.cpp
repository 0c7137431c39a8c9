/*
 * Keeps the reported library names in order under one mutex; taking them empties the list, so each
 * call returns only what came since the last.
 */
#include "Probe.h"

#include <mutex>
#include <utility>

namespace loader::probe {

namespace {
std::mutex mutex;
std::vector<std::string>& records() {
    static std::vector<std::string> r;
    return r;
}
} // namespace

void record(const std::string& libraryFile) {
    std::lock_guard lock(mutex);
    records().push_back(libraryFile);
}

std::vector<std::string> takeRecords() {
    std::lock_guard lock(mutex);
    return std::exchange(records(), {});
}

} // namespace loader::probe
