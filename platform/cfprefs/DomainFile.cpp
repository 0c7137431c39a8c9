#include "DomainFile.h"

#include "foundation/AtomicFile.h"
#include "foundation/KeptCopy.h"
#include "foundation/PropertyList.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cfprefs {

namespace {

std::string errnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

// Holds an exclusive flock for as long as it lives; released on every path.
class FileLock {
public:
    explicit FileLock(const std::string& path) {
        // Never through a link: a lock file linked elsewhere would be made wherever it points.
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd_ < 0) {
            error_ = errnoText("cannot open lock file " + path);
            return;
        }
        int rc;
        do rc = ::flock(fd_, LOCK_EX);
        while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            error_ = errnoText("cannot lock " + path);
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_); // closing the last descriptor drops the flock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const noexcept { return fd_ >= 0; }
    const std::string& error() const noexcept { return error_; }

private:
    int fd_ = -1;
    std::string error_;
};

DomainFile::Snapshot unreadable(std::string why) {
    return {DomainFile::State::Unreadable, ns::dictionary(), std::move(why)};
}

} // namespace

DomainFile::DomainFile(std::string hostPath) : path_(std::move(hostPath)) {}

DomainFile::Snapshot DomainFile::read() const {
    // The property-list reader refuses what is not a regular file or exceeds its size limit, and
    // reads only what the file holds.
    ns::PropertyList::Result parsed = ns::PropertyList::readFile(path_);
    if (parsed.missing) return {State::Absent, ns::dictionary(), {}};
    if (!parsed.value) return unreadable(path_ + ": " + (parsed.error.empty() ? "not a property list" : parsed.error));
    auto dict = objc::cast<ns::Dictionary>(parsed.value);
    if (!dict) return unreadable(path_ + ": the top level is not a dictionary");
    return {State::Valid, dict, {}};
}

std::string DomainFile::keepAside() const {
    std::string error;
    return ns::KeptCopy::keep(path_, ".corrupt", &error).empty() ? error : std::string();
}

DomainFile::UpdateResult DomainFile::update(const Changes& changes, const ns::Dictionary* unreadableBase) const {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
    // A failure here shows up as the lock's error below, which names the path.

    FileLock lock(lockPath());
    if (!lock.held()) return {false, false, nullptr, lock.error()};

    Snapshot current = read();
    auto merged = ns::mutableDictionary(current.state == State::Unreadable && unreadableBase ? unreadableBase->entries()
                                                                                             : current.values->entries());
    for (const auto& [key, value] : changes) merged->set(key, value);

    // Checked before anything on disk changes, so that a refused write leaves it all as it was.
    std::string why;
    const std::string bytes = ns::PropertyList::serialize(merged, /*xml=*/false, &why);
    if (bytes.empty())
        return {false, true, current.values, why};

    if (current.state == State::Unreadable) {
        // Nothing is lost silently: the unreadable file is kept before it is replaced. If it
        // cannot be kept, it is not replaced either.
        if (std::string e = keepAside(); !e.empty()) return {false, false, nullptr, e};
    }
    // A domain outlives a power cut, as the platform's do.
    if (!ns::AtomicFile::write(path_, bytes, {.durability = ns::AtomicFile::Durability::FileAndDirectory,
                                              .mode = 0644,
                                              .keepExistingMode = true}))
        return {false, false, nullptr, errnoText("cannot write " + path_)};
    return {true, false, ns::dictionary(merged->entries()), {}};
}

} // namespace cfprefs
