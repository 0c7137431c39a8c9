/*
 * Stamps each message with one process-wide name and hands it to descriptor 2 in a single write,
 * whose result is ignored.
 */
#include "Log.h"

#include "foundation/Log.h"

#include <unistd.h>

namespace sim {

namespace {
std::string& processName() {
    static std::string name = "?";
    return name;
}
} // namespace

void Log::setProcessName(std::string name) { processName() = std::move(name); }

void Log::line(const std::string& message) {
    const std::string text = ns::Log::stampedLine(processName(), message);
    [[maybe_unused]] ssize_t n = ::write(2, text.data(), text.size());
}

} // namespace sim
