#pragma once
// A process's view of one application id's preference domain, the file
// "/var/mobile/Library/Preferences/<appId>.plist" on the device: the values as last read or
// written, the changes set since the last synchronize, and whoever wants to hear of a change.
// One per domain and process (for the same device root), shared by every reader and writer in
// the process, so a value set through one is what the others read at once.
//
// Another process's write reaches this view on the main thread, from its run loop (see
// DomainWatcher); everything else happens on the caller's thread. Thread-safe.
//
// As with the platform's preferences daemon, which keeps one view of a domain for every process:
// a file broken behind its back (edited by hand into something unreadable) changes nothing
// that a process has read. Each view keeps its values, so every process goes on seeing the same
// ones, and the next write stores them with its change (the broken file kept aside). A process
// that first meets the file broken has no values to keep: it reads defaults.
#include "DomainFile.h"

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace cfprefs {

class AppDomain {
    struct Private {};

public:
    using Observer = std::function<void()>;

    // The domain of an application id, the same object on every call in a process (for the same
    // device root); it lives until the process ends. An id is a file name: only [A-Za-z0-9._-],
    // no "..", and a leading dot only before a letter or digit (".GlobalPreferences"). Any other
    // id is refused with a line in the system log, and the result is null.
    static AppDomain* forAppId(const std::string& appId);
    static bool isValidAppId(std::string_view appId) noexcept;

    AppDomain(Private, std::string appId, std::string hostPath);
    AppDomain(const AppDomain&) = delete;
    AppDomain& operator=(const AppDomain&) = delete;

    const std::string& appId() const noexcept { return appId_; }
    const std::string& hostPath() const noexcept { return file_.path(); }
    const DomainFile& file() const noexcept { return file_; }

    // None when the domain holds no value for the key; a pending change wins over the file.
    Id value(const std::string& key) const;
    // Changes the value at once in this process; none removes the key. The change reaches the
    // file, and other processes, with the next synchronize().
    void setValue(const std::string& key, Id value);

    // Writes the changes made since the last successful synchronize onto the file as it is now
    // (other keys keep what other processes wrote) and refreshes the values from the result.
    // With no changes pending it only re-reads the file. Returns false, with *error saying why
    // when given (and a line in the system log), when the changes are not written:
    // - the write failed (the folder or the lock cannot be had, the disk is full): the changes
    //   stay pending for the next synchronize;
    // - the domain would become unreadable (larger, deeper or with more objects than a reader
    //   takes): the changes are dropped and the values are the file's again, so nothing changed,
    //   neither here nor on disk; observers hear of it.
    bool synchronize(std::string* error = nullptr);
    // Re-reads the file; pending changes stay on top. An unreadable file leaves the values as
    // they were (logged), as the daemon's view of the domain would.
    void reload();

    size_t pendingChanges() const;

    // Calls onChange after every change of the values this process sees: a setValue or a
    // synchronize here (on that caller's thread), another process's write (on the main thread).
    // Observers are called without the domain's lock held, so they may read it; they are kept
    // for the process's life, so whatever they capture must live as long.
    void addObserver(Observer onChange);

private:
    void notify();

    const std::string appId_;
    const DomainFile file_;
    mutable std::mutex mutex_;
    Ref<ns::Dictionary> values_;  // what the file held when last read or written
    DomainFile::Changes pending_; // set since the last successful synchronize; none = removed
    std::vector<Observer> observers_;
};

} // namespace cfprefs
