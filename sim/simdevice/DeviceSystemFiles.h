#pragma once
// The system files a new or erased device starts with: SystemVersion.plist, the global
// preferences (locale and languages), the stock apps' bundles and the home-screen layout (the
// stock one, or one given).
// They are written with the platform's property lists and the home screen's own stock layout,
// which live in a module of their own (simsystemfiles) that simdevice loads only for create and
// erase: every other command runs without the platform's libraries. Errors throw
// std::runtime_error with one line.
#include <string>
#include <vector>

namespace sim {

class DeviceSystemFiles {
public:
    struct Files {
        std::string systemVersionPlist, globalPreferencesPlist, iconStatePlist; // host paths
    };
    struct Locale {
        std::string locale;                 // AppleLocale, "en_US"
        std::vector<std::string> languages; // AppleLanguages, the one in use first
    };

    virtual ~DeviceSystemFiles() = default;
    virtual void writeSystemVersion(const std::string& path, const std::string& version, const std::string& build) = 0;
    virtual void writeLocale(const std::string& path, const Locale& locale) = 0;
    // The description every process of the device reads its model from (ui::DeviceModel).
    virtual void writeDeviceDescription(const std::string& path, const std::string& model) = 0;
    // The device's locale as its global preferences hold it; empty members where they hold none.
    virtual Locale readLocale(const std::string& path) = 0;
    // The stock layout of the release on the model (ui::DeviceModel identifier): iPadOS 14 has
    // no widgets among its icons.
    virtual void writeStockLayout(const std::string& path, const std::string& systemVersion, const std::string& model) = 0;
    // The system's own apps, as bundles with their Info.plist under the folder, as on a phone.
    virtual void writeStockApps(const std::string& applicationsDir) = 0;
    // Installs a layout file after checking that it is one (any form the platform reads), as it is.
    virtual void installLayout(const std::string& from, const std::string& path, const std::string& systemVersion) = 0;

    // The module's one instance, loaded on first use.
    static DeviceSystemFiles& load();
};

} // namespace sim

// The module's entry point.
extern "C" sim::DeviceSystemFiles* simDeviceSystemFiles();
