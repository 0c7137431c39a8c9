#include "Log.h"

#include "DeviceRoot.h"
#include "ProcessInfo.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace ns {

namespace {

std::string conversion(const Log::Argument* a, char kind) {
    char buf[64];
    switch (kind) {
    case '@':
        if (a && std::holds_alternative<Id>(*a)) {
            const Id& o = std::get<Id>(*a);
            return o ? o->description() : "(null)";
        }
        if (a && std::holds_alternative<std::string>(*a)) return std::get<std::string>(*a);
        break;
    case 'd':
    case 'i':
        if (a && std::holds_alternative<int64_t>(*a)) return std::to_string(std::get<int64_t>(*a));
        if (a && std::holds_alternative<uint64_t>(*a)) return std::to_string(static_cast<int64_t>(std::get<uint64_t>(*a)));
        break;
    case 'u':
        if (a && std::holds_alternative<uint64_t>(*a)) return std::to_string(std::get<uint64_t>(*a));
        if (a && std::holds_alternative<int64_t>(*a)) return std::to_string(static_cast<uint64_t>(std::get<int64_t>(*a)));
        break;
    case 'f':
    case 'g':
        if (a && std::holds_alternative<double>(*a)) {
            std::snprintf(buf, sizeof buf, kind == 'f' ? "%f" : "%g", std::get<double>(*a));
            return buf;
        }
        break;
    case 's':
        if (a && std::holds_alternative<std::string>(*a)) return std::get<std::string>(*a);
        break;
    }
    return "(null)";
}

std::mutex& logMutex() {
    static std::mutex m;
    return m;
}

} // namespace

std::string Log::format(std::string_view f, const std::vector<Argument>& args) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%') {
            out += f[i];
            continue;
        }
        size_t j = i + 1;
        if (j < f.size() && f[j] == '%') {
            out += '%';
            i = j;
            continue;
        }
        while (j < f.size() && (f[j] == 'l' || f[j] == 'z' || f[j] == 'h' || f[j] == 'q')) ++j;
        if (j >= f.size()) {
            out.append(f.substr(i));
            break;
        }
        const char kind = f[j];
        if (kind != '@' && kind != 'd' && kind != 'i' && kind != 'u' && kind != 'f' && kind != 'g' && kind != 's') {
            out.append(f.substr(i, j - i + 1)); // not a conversion we know: kept as written
            i = j;
            continue;
        }
        out += conversion(next < args.size() ? &args[next] : nullptr, kind);
        ++next;
        i = j;
    }
    return out;
}

std::string Log::destination() {
    const std::string root = DeviceRoot::root();
    if (root.empty()) return {};
    std::string name = ProcessInfo::processInfo()->processName();
    // The name becomes a file name: anything that could leave the log directory goes to stderr.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return {};
    return DeviceRoot::resolve("/var/log/" + name + ".log");
}

std::string Log::stampedLine(const std::string& processName, const std::string& message) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    ::localtime_r(&t, &tm);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    std::string line = std::string(stamp) + " " + processName + "[" + std::to_string(::getpid()) + "]: " + message;
    if (line.empty() || line.back() != '\n') line += '\n';
    return line;
}

namespace {
// An uncaught exception's last words go where this process's other lines go.
[[maybe_unused]] const bool endingLogged = [] {
    objc::Exception::setLogWriter(&Log::write);
    return true;
}();
} // namespace

void Log::write(const std::string& message) {
    const std::string line = stampedLine(ProcessInfo::processInfo()->processName(), message);
    std::lock_guard<std::mutex> lock(logMutex());
    const std::string path = destination();
    int fd = path.empty() ? -1 : ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    const int out = fd >= 0 ? fd : 2;
    [[maybe_unused]] ssize_t n = ::write(out, line.data(), line.size());
    if (fd >= 0) ::close(fd);
}

} // namespace ns
