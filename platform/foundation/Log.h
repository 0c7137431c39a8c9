#pragma once
// NSLog: the system log. Each line is "<date time.ms> <process>[<pid>]: <message>", written with
// one write so lines of several writers never interleave. On a device the lines go to the
// process's own log file, <root>/var/log/<process>.log (the process name from NSProcessInfo);
// with no device root, or when that file cannot be opened, they go to standard error.
//
// The format takes the platform's conversions that the system's messages use: %@ (an object's
// description; none prints "(null)"), %d %i %ld %lld %u %lu %llu %zu (integers), %f %g (reals),
// %s (text), %%. A conversion with no argument left, or of the wrong kind, prints as the
// platform's text for none would, never reads past the arguments. Thread-safe.
#include "objc/objc.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace ns {

using objc::Id;

class Log {
public:
    using Argument = std::variant<Id, int64_t, uint64_t, double, std::string>;

    static std::string format(std::string_view format, const std::vector<Argument>& args);
    static void write(const std::string& message);
    // One finished log line: "<date time.ms> <process>[<pid>]: <message>\n".
    static std::string stampedLine(const std::string& processName, const std::string& message);
    // Where this process's lines go: the device log file's host path, or "" for standard error.
    static std::string destination();

    template <class T> static Argument argument(const T& v) {
        if constexpr (std::is_same_v<T, bool>) return int64_t(v);
        else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) return int64_t(v);
        else if constexpr (std::is_integral_v<T>) return uint64_t(v);
        else if constexpr (std::is_floating_point_v<T>) return double(v);
        else if constexpr (std::is_convertible_v<T, std::string_view>) return std::string(std::string_view(v));
        else return Id(v);
    }
};

template <class... A> void NSLog(std::string_view format, const A&... args) {
    Log::write(Log::format(format, {Log::argument(args)...}));
}

} // namespace ns
