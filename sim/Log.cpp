/*
 * Writes time-stamped lines, in local time and with process name and pid, to standard error.
 */
#include "Log.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace sim {

namespace {
// A static inside the function is ready whenever it is first asked for, even before main(); "?"
// stands until a name is set.
std::string& processName() {
    static std::string name = "?";
    return name;
}
} // namespace

void Log::setProcessName(std::string name) { processName() = std::move(name); }

void Log::line(const std::string& message) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    ::localtime_r(&t, &tm);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    std::string text = std::string(stamp) + " " + processName() + "[" + std::to_string(::getpid()) + "]: " + message;
    // A message that ends in a newline gets no second one, and the line is handed over in a single
    // write().
    if (text.empty() || text.back() != '\n') text += '\n';
    [[maybe_unused]] ssize_t n = ::write(2, text.data(), text.size());
}

} // namespace sim
