#include "CrashReport.h"

#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace sim {

namespace {

constexpr const char* exceptionMarker = "Terminating app due to uncaught exception '";
constexpr const char* reasonMarker = "', reason: '";

std::string utcNow() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    ::gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

// The name and reason of the last uncaught-exception line, if any. The reason runs to the
// line's last quote, so quotes inside it are kept.
bool lastException(const std::string& log, std::string* name, std::string* reason) {
    const size_t at = log.rfind(exceptionMarker);
    if (at == std::string::npos) return false;
    size_t end = log.find('\n', at);
    const std::string line = log.substr(at + std::strlen(exceptionMarker),
                                        end == std::string::npos ? std::string::npos : end - at - std::strlen(exceptionMarker));
    const size_t split = line.find(reasonMarker);
    const size_t close = line.rfind('\'');
    if (split == std::string::npos || close == std::string::npos || close < split + std::strlen(reasonMarker)) return false;
    *name = line.substr(0, split);
    *reason = line.substr(split + std::strlen(reasonMarker), close - split - std::strlen(reasonMarker));
    return true;
}

} // namespace

bool CrashReport::isCrashSignal(int signal) {
    switch (signal) {
    case SIGSEGV: case SIGBUS: case SIGILL: case SIGABRT: case SIGFPE: case SIGTRAP: return true;
    default: return false;
    }
}

std::string CrashReport::signalName(int signal) {
    if (const char* abbrev = ::sigabbrev_np(signal)) return std::string("SIG") + abbrev;
    return "signal " + std::to_string(signal);
}

CrashReport CrashReport::of(const std::string& process, pid_t pid, int signal, const std::string& logText) {
    CrashReport r;
    r.process = process;
    r.pid = pid;
    r.time = utcNow();
    r.signal = signal;
    std::string name, reason;
    if (signal == SIGABRT && lastException(logText, &name, &reason)) {
        r.exception = name;
        r.reason = reason;
    } else if (const char* text = ::sigdescr_np(signal)) {
        r.reason = text;
    }
    return r;
}

nlohmann::json CrashReport::toJson() const {
    return {{"process", process},
            {"pid", pid},
            {"time", time},
            {"signal", signalName(signal)},
            {"exception", exception ? nlohmann::json(*exception) : nlohmann::json(nullptr)},
            {"reason", reason}};
}

bool CrashReport::write(const DeviceLayout& layout, const CrashReport& report) {
    namespace fs = std::filesystem;
    const std::string path = layout.lastCrashFile();
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    const std::string tmp = path + ".writing";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << report.toJson().dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
        if (!out.flush()) return false;
    }
    fs::rename(tmp, path, ec);
    return !ec;
}

nlohmann::json CrashReport::last(const DeviceLayout& layout) {
    std::ifstream in(layout.lastCrashFile(), std::ios::binary);
    if (!in) return nullptr;
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    return j.is_object() ? j : nlohmann::json(nullptr);
}

} // namespace sim
