#pragma once
// Follows preference files changed by other processes, without polling: one inotify descriptor
// per process watches each preferences directory in use, and the main run loop wakes when it
// is readable. Callbacks therefore run on the main thread, while that thread runs its loop.
#include <functional>
#include <string>

namespace cfprefs {

class DomainWatcher {
public:
    using Callback = std::function<void()>;

    // The process's watcher; lives until the process ends.
    static DomainWatcher& shared();

    // Calls onChange on the main thread each time the file `name` in `directory` is written
    // (closed after writing, or renamed into place) or removed. The directory must exist.
    // Returns false, with a line in the system log, when it cannot be watched; the caller
    // then simply does not follow other processes' changes. Thread-safe. Callbacks are kept
    // for the life of the process, so whatever they capture must live as long.
    bool watch(const std::string& directory, const std::string& name, Callback onChange);

    DomainWatcher(const DomainWatcher&) = delete;
    DomainWatcher& operator=(const DomainWatcher&) = delete;

private:
    DomainWatcher() = default;
    void onReadable(int fd);
    struct State;
    State& state();
};

} // namespace cfprefs
