/*
 * Calls back when a named file in a directory changes, using one inotify descriptor for the
 * process. The first watch() opens it and hands it to the main run loop; each watch() then records
 * its directory and callback under one mutex. When events arrive, onReadable() drains them,
 * collects the changed names and runs the matching callbacks. Directories are watched, not files,
 * because a file replaced by rename is a new inode that a watch on the old one would not follow.
 */
#include "DomainWatcher.h"

#include "foundation/Log.h"
#include "foundation/RunLoop.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

namespace cfprefs {

struct DomainWatcher::State {
    std::mutex mutex;
    // Stays -1 until both inotify and the run loop have accepted the descriptor, so after a failed
    // start the next watch() tries again.
    int fd = -1;
    std::map<int, std::string> directories;                                 // watch descriptor -> directory
    std::map<std::pair<std::string, std::string>, std::vector<Callback>> callbacks; // (directory, name)
};

DomainWatcher& DomainWatcher::shared() {
    // Never destroyed: the run loop may call into it until the process ends.
    static DomainWatcher* watcher = new DomainWatcher();
    return *watcher;
}

DomainWatcher::State& DomainWatcher::state() {
    static State* s = new State();
    return *s;
}

bool DomainWatcher::watch(const std::string& directory, const std::string& name, Callback onChange) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.fd < 0) {
        int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd < 0) {
            ns::NSLog("cfprefs: cannot follow preference changes: inotify: %s", std::strerror(errno));
            return false;
        }
        if (ns::RunLoop::main().watchFd(fd, [this](int readyFd) { onReadable(readyFd); }) == 0) {
            ns::NSLog("cfprefs: cannot follow preference changes: the run loop refused the descriptor");
            ::close(fd);
            return false;
        }
        s.fd = fd;
    }
    // Adding a directory again returns the same watch descriptor, so a second file in it shares
    // the entry below. IN_MOVED_TO reports the rename that ends an atomic write.
    int wd = ::inotify_add_watch(s.fd, directory.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE);
    if (wd < 0) {
        ns::NSLog("cfprefs: cannot follow preference changes in %s: %s", directory, std::strerror(errno));
        return false;
    }
    s.directories[wd] = directory;
    s.callbacks[{directory, name}].push_back(std::move(onChange));
    return true;
}

void DomainWatcher::onReadable(int fd) {
    State& s = state();
    // Names changed in this batch; each file is re-read once however many events it produced.
    std::set<std::pair<std::string, std::string>> changed;
    std::set<std::string> overflowed;
    alignas(struct inotify_event) char buffer[16 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break; // EAGAIN: drained
        std::lock_guard<std::mutex> lock(s.mutex);
        for (ssize_t at = 0; at < n;) {
            auto* ev = reinterpret_cast<const struct inotify_event*>(buffer + at);
            // Advanced before any continue, or the loop would stay on the same event; len counts
            // the name with its padding.
            at += static_cast<ssize_t>(sizeof(struct inotify_event) + ev->len);
            // Tested before the lookup, because an overflow event carries descriptor -1, which
            // matches no directory.
            if (ev->mask & IN_Q_OVERFLOW) {
                // Events were lost: every watched file may have changed.
                for (const auto& [wd, dir] : s.directories) overflowed.insert(dir);
                continue;
            }
            auto dir = s.directories.find(ev->wd);
            if (dir == s.directories.end()) continue;
            if (ev->mask & IN_IGNORED) { // the directory went away
                s.directories.erase(dir);
                continue;
            }
            if (ev->len > 0) changed.insert({dir->second, std::string(ev->name)});
        }
    }

    std::vector<Callback> due;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        for (const auto& [key, list] : s.callbacks)
            if (changed.count(key) || overflowed.count(key.first)) due.insert(due.end(), list.begin(), list.end());
    }
    // Called without the lock, so a callback may start watching another file.
    for (const Callback& cb : due) cb();
}

} // namespace cfprefs
