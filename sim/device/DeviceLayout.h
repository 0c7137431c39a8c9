#pragma once
// Where the parts of a device live under its root. A device is a directory; every path here is a
// host path inside that directory. The device paths (what a process on the device sees) are the
// same paths without the root prefix.
#include <string>
#include <vector>

namespace sim {

// A process of the device that launchd keeps running, or a tool installed on the device.
struct DeviceExecutable {
    std::string name;       // process name = the executable's file name
    std::string devicePath; // where it is installed on the device
};

class DeviceLayout {
public:
    // root must be absolute; it is used as given (callers canonicalise it first).
    explicit DeviceLayout(std::string root);

    const std::string& root() const noexcept { return root_; }
    // The host path of a device path ("/var/run" -> "<root>/var/run").
    std::string path(const std::string& devicePath) const;

    // Marks a directory as a device; written last by create, so a half-made root is no device.
    std::string markerFile() const { return path("/.simdevice"); }
    bool exists() const;

    std::string runDir() const { return path("/var/run"); }
    std::string logDir() const { return path("/var/log"); }
    std::string pidFile(const std::string& process) const { return path("/var/run/" + process + ".pid"); }
    std::string socketFile(const std::string& process) const { return path("/var/run/" + process + ".sock"); }
    std::string logFile(const std::string& process) const { return path("/var/log/" + process + ".log"); }
    // Held (flock) by the device's launchd for its whole life: held means booted.
    std::string launchdLock() const { return path("/var/run/launchd.lock"); }
    std::string systemVersionPlist() const { return path("/System/Library/CoreServices/SystemVersion.plist"); }
    // The device's model (see ui::DeviceModel), written when the device is made.
    std::string deviceDescriptionPlist() const;
    std::string injectionDir() const { return path("/Library/MobileSubstrate/DynamicLibraries"); }
    std::string preferencesDir() const { return path("/var/mobile/Library/Preferences"); }
    std::string iconStatePlist() const { return path("/var/mobile/Library/SpringBoard/IconState.plist"); }
    // launchd's record of the last crash of a device process (see CrashReport).
    std::string lastCrashFile() const { return path("/var/mobile/Library/Logs/CrashReporter/LastCrash.json"); }
    std::string globalPreferencesPlist() const { return preferencesDir() + "/.GlobalPreferences.plist"; }
    // The device's dpkg database, as on a phone with a package manager.
    std::string dpkgAdminDir() const { return path("/var/lib/dpkg"); }

    // Every executable the device carries, and the processes launchd keeps running.
    static const std::vector<DeviceExecutable>& executables();
    // The platform's shared libraries the device's processes and the packages' binaries link,
    // installed in the device's /usr/lib: every binary on a device finds them there by a RUNPATH
    // relative to its own place ($ORIGIN), never in the build that made the device.
    static const std::vector<DeviceExecutable>& systemLibraries();
    static const DeviceExecutable* executable(const std::string& name);
    std::string executablePath(const std::string& name) const;

    // The device's own system version ("14.4.1"), empty when the plist is missing or unreadable.
    std::string systemVersion() const;
    // What create recorded in the marker (the JSON object), empty when unreadable.
    std::string markerValue(const std::string& key) const;

private:
    std::string root_;
};

} // namespace sim
