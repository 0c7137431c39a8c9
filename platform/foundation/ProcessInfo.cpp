/*
 * Answers questions about the running process from the kernel: its name from the /proc/self/exe
 * link, its id from getpid. The name is looked up once and cached under the mutex, and a name set
 * by a caller takes its place.
 */
#include "ProcessInfo.h"

#include "String.h"

#include <unistd.h>

#include <climits>

namespace ns {

Ref<ProcessInfo> ProcessInfo::processInfo() {
    static Ref<ProcessInfo> shared = objc::make<ProcessInfo>();
    return shared;
}

std::string ProcessInfo::executableName() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    // readlink adds no terminator, so the string is built from the returned length.
    std::string path(buf, static_cast<size_t>(n));
    // The kernel marks an executable replaced on disk after it started; the name is still its name.
    constexpr std::string_view deleted = " (deleted)";
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    // For "/usr/bin/app (deleted)" the result is "app". Without a slash, rfind gives npos, which
    // plus one wraps to 0 and keeps the whole string.
    return path.substr(path.rfind('/') + 1);
}

std::string ProcessInfo::processName() const {
    std::lock_guard lock(mutex_);
    // A separate flag, not an empty name_, marks the name as known, so an empty name that was set
    // or found also stays.
    if (!named_) {
        name_ = executableName();
        named_ = true;
    }
    return name_;
}

void ProcessInfo::setProcessName(std::string name) {
    std::lock_guard lock(mutex_);
    name_ = std::move(name);
    named_ = true;
}

int64_t ProcessInfo::processIdentifier() const { return ::getpid(); }

using objc::Object;
using objc::Sel;

void ProcessInfo::registerClass() {
    objc::define<ProcessInfo>("NSProcessInfo", "NSObject")
        .classMethod<&ProcessInfo::processInfo>("processInfo")
        .method("processName",
                +[](Object* o, Sel) -> Id { return str(objc::self<ProcessInfo>(o)->processName()); })
        .method("setProcessName:",
                +[](Object* o, Sel, Id name) { objc::self<ProcessInfo>(o)->setProcessName(text(name)); })
        .method<&ProcessInfo::processIdentifier>("processIdentifier");
}

} // namespace ns
