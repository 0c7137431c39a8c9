#pragma once
// NSException: the platform's exceptions, a name and a reason. Raised as a C++ exception of this
// one type, so the platform's @try/@catch is `try { … } catch (const objc::Exception& e) { … }`,
// and it crosses sends, replaced methods and kept implementations like any C++ exception.
//
// It derives from no standard exception on purpose: a handler written for the language's own
// exceptions (catch (const std::exception&)) does not swallow it, as on the platform.
//
// Uncaught, it ends the process as the platform does: the line
//   *** Terminating app due to uncaught exception '<name>', reason: '<reason>'
// and the call stack of its raise go to the process's log, then the process aborts (SIGABRT).
// The runtime installs that ending as the process's terminate handler when it loads, so an
// exception that leaves a thread, a noexcept function (a run-loop task) or main ends this way.
#include <string>
#include <vector>

namespace objc {

// The platform's names.
inline constexpr const char* NSGenericException = "NSGenericException";
inline constexpr const char* NSRangeException = "NSRangeException";
inline constexpr const char* NSInvalidArgumentException = "NSInvalidArgumentException";
inline constexpr const char* NSInternalInconsistencyException = "NSInternalInconsistencyException";

class Exception {
public:
    // Records the call stack where it is made: that is the platform's "first throw call stack".
    Exception(std::string name, std::string reason);

    const std::string& name() const noexcept { return name_; }
    const std::string& reason() const noexcept { return reason_; }
    const std::vector<void*>& callStack() const noexcept { return stack_; }

    // +[NSException raise:format:] with the reason already formatted.
    [[noreturn]] static void raise(std::string name, std::string reason);

    // The process's ending for an exception nobody caught: the log line, the call stack, abort.
    [[noreturn]] static void terminateUncaught(const Exception& e);

    // Where the ending's lines go. Foundation points it at the system log (the process's own log
    // file on a device); until then, and with none, standard error.
    using LogWriter = void (*)(const std::string& message);
    static void setLogWriter(LogWriter writer) noexcept;

private:
    std::string name_;
    std::string reason_;
    std::vector<void*> stack_;
};

} // namespace objc
