#include "CrashHandler.h"

#include "CrashReport.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <ctime>
#include <string>

namespace sim {

namespace {

// Everything the handler writes besides the time, made before any crash: the handler itself may
// only use what is safe in a signal handler.
struct Prepared {
    char prefix[128];  // " <process>[<pid>]: crashed: "
    char names[32][64]; // per signal: "SIGSEGV (Segmentation fault)\n"
};
Prepared prepared;
long utcOffset = 0; // seconds east of UTC when installed, as the log's local times use

size_t append(char* out, size_t at, size_t cap, const char* text) {
    while (*text && at < cap) out[at++] = *text++;
    return at;
}
size_t appendNumber(char* out, size_t at, size_t cap, long value, int width) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 && n < 20);
    while (n < width) digits[n++] = '0';
    while (n > 0 && at < cap) out[at++] = digits[--n];
    return at;
}

// "YYYY-MM-DD hh:mm:ss.mmm" in local time, by arithmetic alone (days to civil date).
size_t appendTime(char* out, size_t at, size_t cap) {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    long long secs = static_cast<long long>(ts.tv_sec) + utcOffset;
    long long days = secs / 86400, rem = secs % 86400;
    if (rem < 0) {
        rem += 86400;
        --days;
    }
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = yoe + era * 400 + (month <= 2);
    at = appendNumber(out, at, cap, static_cast<long>(year), 4);
    at = append(out, at, cap, "-");
    at = appendNumber(out, at, cap, static_cast<long>(month), 2);
    at = append(out, at, cap, "-");
    at = appendNumber(out, at, cap, static_cast<long>(day), 2);
    at = append(out, at, cap, " ");
    at = appendNumber(out, at, cap, static_cast<long>(rem / 3600), 2);
    at = append(out, at, cap, ":");
    at = appendNumber(out, at, cap, static_cast<long>(rem / 60 % 60), 2);
    at = append(out, at, cap, ":");
    at = appendNumber(out, at, cap, static_cast<long>(rem % 60), 2);
    at = append(out, at, cap, ".");
    return appendNumber(out, at, cap, ts.tv_nsec / 1000000, 3);
}

void onCrash(int sig) {
    char line[256];
    size_t at = appendTime(line, 0, sizeof line);
    at = append(line, at, sizeof line, prepared.prefix);
    if (sig > 0 && sig < 32) at = append(line, at, sizeof line, prepared.names[sig]);
    [[maybe_unused]] ssize_t n = ::write(2, line, at);
    // Die of the same signal: the default action, raised again once this handler returns.
    struct sigaction dfl{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(sig);
}

} // namespace

void CrashHandler::install(const std::string& processName) {
    const std::string prefix = " " + processName + "[" + std::to_string(::getpid()) + "]: crashed: ";
    std::strncpy(prepared.prefix, prefix.c_str(), sizeof prepared.prefix - 1);
    for (int sig = 1; sig < 32; ++sig) {
        if (!CrashReport::isCrashSignal(sig)) continue;
        const char* text = ::sigdescr_np(sig);
        const std::string name = CrashReport::signalName(sig) + " (" + (text ? text : "?") + ")\n";
        std::strncpy(prepared.names[sig], name.c_str(), sizeof prepared.names[sig] - 1);
    }
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
    utcOffset = tm.tm_gmtoff;

    struct sigaction sa{};
    sa.sa_handler = &onCrash;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (int sig = 1; sig < 32; ++sig)
        if (CrashReport::isCrashSignal(sig)) ::sigaction(sig, &sa, nullptr);
}

} // namespace sim
