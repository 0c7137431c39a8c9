/*
 * Records the call stack when an exception is made and, when nobody catches it, logs a report and
 * aborts the process. A static initializer installs onTerminate, which sorts the pending exception
 * by type: the runtime's own kind goes through terminateUncaught, anything else gets a single
 * line. All text passes through writeLog, which reads one shared atomic writer and falls back to
 * standard error.
 */
#include "Exception.h"
#include "Signature.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <typeinfo>

namespace objc {

namespace {
constexpr int maxFrames = 64;

std::atomic<Exception::LogWriter> logWriter{nullptr};

void writeLog(const std::string& message) {
    if (Exception::LogWriter w = logWriter.load(std::memory_order_acquire)) {
        w(message);
        return;
    }
    std::string line = message + "\n";
    [[maybe_unused]] ssize_t n = ::write(2, line.data(), line.size());
}

// One frame per line, "<n>  <image>  <address> <function> + <offset>", as the platform lists them.
std::string describeStack(const std::vector<void*>& frames) {
    std::string out = "(\n";
    char** symbols = frames.empty() ? nullptr : ::backtrace_symbols(frames.data(), static_cast<int>(frames.size()));
    for (size_t i = 0; i < frames.size(); ++i) {
        std::string image, function, offset;
        if (symbols) {
            std::string s = symbols[i]; // "path(symbol+0xoff) [0xaddr]"
            // For "/bin/app(foo+0x1a) [0x40]", open is 8, plus 12 and close 17, giving image
            // "app", function "foo" and offset "0x1a". Without a parenthesis the later searches
            // start at npos and fail too, so only the image is filled.
            size_t open = s.find('('), plus = s.find('+', open), close = s.find(')', open);
            image = s.substr(0, open);
            if (size_t slash = image.rfind('/'); slash != std::string::npos) image.erase(0, slash + 1);
            if (open != std::string::npos && plus != std::string::npos && plus < close) {
                function = s.substr(open + 1, plus - open - 1);
                offset = s.substr(plus + 1, close - plus - 1);
            }
        }
        char addr[32];
        std::snprintf(addr, sizeof addr, "%p", frames[i]);
        out += "\t" + std::to_string(i) + "   " + (image.empty() ? "???" : image) + "   " + addr;
        if (!function.empty()) out += " " + demangled(function.c_str()) + " + " + offset;
        out += "\n";
    }
    // backtrace_symbols returns one allocated block holding the strings as well, so a single free
    // is enough, and freeing null does nothing.
    std::free(symbols);
    return out + ")";
}

[[noreturn]] void abortProcess() {
    std::signal(SIGABRT, SIG_DFL); // whatever the process set, the ending is the platform's
    std::abort();
}

// The process's terminate handler: every exception that nobody caught ends here.
[[noreturn]] void onTerminate() noexcept {
    std::exception_ptr current = std::current_exception();
    if (current) {
        try {
            // Rethrowing is what lets the handlers below see the type behind the opaque
            // exception_ptr.
            std::rethrow_exception(current);
        } catch (const Exception& e) {
            Exception::terminateUncaught(e);
        } catch (const std::exception& e) {
            // The dynamic type, so a std::runtime_error is reported as such although it is caught
            // here as its base.
            const std::type_info* t = abi::__cxa_current_exception_type();
            writeLog("terminating due to uncaught exception of type " + (t ? demangled(t->name()) : "?") + ": " +
                     e.what());
        } catch (...) {
            writeLog("terminating due to uncaught foreign exception");
        }
    } else {
        writeLog("terminating");
    }
    abortProcess();
}

[[maybe_unused]] const bool installed = [] {
    std::set_terminate(&onTerminate);
    return true;
}();
} // namespace

Exception::Exception(std::string name, std::string reason) : name_(std::move(name)), reason_(std::move(reason)) {
    // Deeper stacks are cut to the innermost 64 frames, of which at most 63 are kept.
    void* frames[maxFrames];
    int n = ::backtrace(frames, maxFrames);
    // The first frame is this constructor itself.
    if (n > 1) stack_.assign(frames + 1, frames + n);
}

void Exception::raise(std::string name, std::string reason) { throw Exception(std::move(name), std::move(reason)); }

void Exception::terminateUncaught(const Exception& e) {
    writeLog("*** Terminating app due to uncaught exception '" + e.name() + "', reason: '" + e.reason() + "'\n" +
             "*** First throw call stack:\n" + describeStack(e.callStack()) + "\n" +
             "terminating due to uncaught exception of type NSException");
    abortProcess();
}

// The release store pairs with the acquire load in writeLog; storing null brings back standard
// error.
void Exception::setLogWriter(LogWriter writer) noexcept { logWriter.store(writer, std::memory_order_release); }

} // namespace objc
