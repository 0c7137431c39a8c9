#pragma once
// UIDevice: the device the process runs on. Registered as "UIDevice" with +currentDevice,
// systemVersion, systemName, model ("iPhone", "iPad") and userInterfaceIdiom, the last two from
// the device's model (see DeviceModel).
//
// The system version comes from the device's "/System/Library/CoreServices/SystemVersion.plist"
// (key ProductVersion), resolved under the device root; a file that is absent, unreadable, or
// holds no non-empty string there reads as the default version.
#include "DeviceFileCache.h"
#include "Responder.h"

#include <mutex>
#include <optional>
#include <string>

namespace ui {

class Device : public objc::Object {
public:
    static void registerClass();
    static constexpr const char* versionFile = "/System/Library/CoreServices/SystemVersion.plist";
    static constexpr const char* defaultVersion = "14.4.1";

    // The process's one device object.
    static Ref<Device> current();

    // Re-read whenever the file's path (the root) or modification time changes.
    std::string systemVersion() const;
    Id systemVersionObject() const;

    // What the device's model is: "iPhone" or "iPad".
    Id model() const;
    // UIUserInterfaceIdiomPhone or UIUserInterfaceIdiomPad, as the device's model has it; a test
    // may set the idiom (none: the model's again).
    int64_t userInterfaceIdiom() const;
    void setUserInterfaceIdiomForTesting(std::optional<int64_t> idiom);

    // Compares dotted versions numerically ("13.7" < "14.0" < "14.0.1", "14" == "14.0");
    // components that are not numbers count as 0. Negative, zero or positive like strcmp.
    static int compareVersions(const std::string& a, const std::string& b);

private:
    static std::string readVersion(const std::string& hostPath);

    DeviceFileCache<std::string> version_{versionFile, &readVersion};
    mutable std::mutex mutex_; // guards idiomForTesting_
    std::optional<int64_t> idiomForTesting_;
};

} // namespace ui
