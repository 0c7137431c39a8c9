#pragma once
// Lays out a device root and installs what runs on it: the device's own executables (stripped
// copies from this build), the system files (see DeviceSystemFiles), a dpkg database holding the
// platform's base packages, and the deliverables from their package, so that what a device runs
// is exactly what ships. The executables and packages come from this build (see BuildPaths.h).
#include "sim/device/DeviceLayout.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace sim {

struct DeviceOptions {
    std::string systemVersion = "14.4.1";
    std::string locale = "en_US";
    std::string model = "iphone-12";
    std::string layoutFile;   // an IconState.plist to start from; empty: the stock layout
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
    // Installs those of this build's device executables (and the debug client, where the device
    // has it) that differ from the device's copies, so a rebuilt project runs on an existing
    // device; returns how many it installed. Only while the device is not booted. The
    // deliverables reach a device as a package (simdevice install).
    int refresh();
    // A dpkg database with the platform's base packages, for a device made before devices kept
    // one (its deliverables were copied in); nothing when it has one.
    void ensurePackageDatabase();
    // The options the device was made with, as far as it recorded them, with its current locale.
    DeviceOptions recordedOptions() const;

    // "en_US", "ar_SA", "fr": a language code and optional region/script parts.
    static bool validLocale(std::string_view l);

private:
    bool installExecutable(const std::string& from, const std::string& to);
    void installPackages(bool withDeliverables);

    DeviceLayout layout_;
};

} // namespace sim
