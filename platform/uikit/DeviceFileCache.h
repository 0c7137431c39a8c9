#pragma once
// A value read from one of the device's files, read again only when the file's host path (the
// device root) or its modification time changes: the device's version and model are asked on
// every layout and draw, and a test or `simdevice` may rewrite them while the process runs.
// Thread-safe.
#include "foundation/DeviceRoot.h"

#include <mutex>
#include <optional>
#include <string>

namespace ui {

// The file's modification time as a number; an absent file has a stamp of its own, so a file that
// appears later is read.
long long modificationStamp(const std::string& hostPath);

template <class T>
class DeviceFileCache {
public:
    // Reads the value from the file's host path (empty when the device path does not resolve);
    // it must give a value also for a file that is absent or unreadable.
    using Reader = T (*)(const std::string& hostPath);

    DeviceFileCache(const char* devicePath, Reader read) : devicePath_(devicePath), read_(read) {}

    T value() const {
        const std::string path = ns::DeviceRoot::resolve(devicePath_);
        const long long stamp = modificationStamp(path);
        std::lock_guard lock(mutex_);
        if (!value_ || path != path_ || stamp != stamp_) {
            value_ = read_(path);
            path_ = path;
            stamp_ = stamp;
        }
        return *value_;
    }

private:
    const char* devicePath_;
    Reader read_;
    mutable std::mutex mutex_;
    mutable std::string path_;
    mutable long long stamp_ = 0;
    mutable std::optional<T> value_;
};

} // namespace ui
