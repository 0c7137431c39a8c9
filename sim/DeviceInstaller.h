#pragma once
// Lays out a new device root and installs what runs on it: the device's own executables, the
// system files (SystemVersion.plist, the global preferences, the home-screen layout) and the
// deliverables in the layout a tweak package has. The executables and libraries come from this
// build (see BuildPaths.h).
#include "DeviceLayout.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace sim {

struct DeviceOptions {
    std::string systemVersion = "14.4.1";
    std::string locale = "en_US";
    std::string model = "iphone-12"; // one of ui::DeviceModel's identifiers
    bool debugClient = false; // the maker's debug client at /usr/lib/VLDebugClient.dylib
    bool debugServer = false; // VLDebugServer.dylib in the injection directory
};

class InstallError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DeviceInstaller {
public:
    explicit DeviceInstaller(DeviceLayout layout) : layout_(std::move(layout)) {}

    // Makes the device. The root must not exist or be an empty directory; on failure whatever was
    // made is removed again. Throws InstallError (also for invalid options).
    void create(const DeviceOptions& options);
    // Installs this build's executables again, and the deliverables that are installed, so a
    // rebuilt project runs on an existing device. Only while the device is not booted.
    void refresh();

    // "14.4.1", "13.7", "15": one to three dot-separated numbers.
    static bool validSystemVersion(std::string_view v);
    // "en_US", "ar_SA", "fr": a language code and optional region/script parts.
    static bool validLocale(std::string_view l);
    // A plausible build for a version ("14.4.1" -> "18D61").
    static std::string buildVersionFor(const std::string& version);

private:
    void installExecutables();
    void installDeliverables(bool onlyInstalled);
    void writeSystemFiles(const DeviceOptions& options);

    DeviceLayout layout_;
};

} // namespace sim
