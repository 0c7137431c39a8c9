#pragma once
// Test support: a device of a test's (or a benchmark's) own, a fresh temporary directory that
// stands for the device's root. When it goes, the directory goes with everything under it, and a
// process whose root it was goes back to the environment's root, so one test never sees another's
// files. Not thread-safe; one object belongs to the thread that made it.
#include "objc/objc.h"

#include <string>

namespace ns::test {

class TemporaryDeviceRoot {
public:
    // Whether the directory becomes the process's device root (ns::DeviceRoot::setRoot) for its
    // lifetime, or is only a place on the host (a device another process boots, a socket's home).
    enum class ProcessRoot { Set, Leave };

    // A new directory under the host's temporary directory, named after `name` for whoever
    // looks at a leftover one. Throws std::system_error when none can be made.
    explicit TemporaryDeviceRoot(const std::string& name = "device", ProcessRoot use = ProcessRoot::Set);
    ~TemporaryDeviceRoot();
    TemporaryDeviceRoot(const TemporaryDeviceRoot&) = delete;
    TemporaryDeviceRoot& operator=(const TemporaryDeviceRoot&) = delete;

    // The host path of the root: absolute, without a trailing slash.
    const std::string& root() const { return root_; }
    // The host path of an absolute device path ("/var/mobile/…"), taken literally: a test may
    // mean a path the platform refuses to resolve.
    std::string path(const std::string& devicePath) const { return root_ + devicePath; }

    // Makes a device directory and its parents; false when it cannot.
    bool makeDirectories(const std::string& devicePath) const;
    // Writes a file at a device path, making its directories; false when it cannot.
    bool write(const std::string& devicePath, const std::string& bytes) const;
    // Writes a property list at a device path (binary, atomically, as the platform writes its
    // own), making its directories; false when it cannot.
    bool writePropertyList(const std::string& devicePath, const objc::Id& plist) const;
    // The system version the device reports, in SystemVersion.plist's own shape.
    bool writeSystemVersion(const std::string& productVersion) const;

private:
    std::string root_;
    bool processRoot_;
};

} // namespace ns::test
