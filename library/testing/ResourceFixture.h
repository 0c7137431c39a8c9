#pragma once
// Test support for the resource utilities: a temporary device root with a system version, the
// device's locale and languages, and the library's resource bundle installed from the source
// tree (or a bundle of the test's own making). Removed, and the root reset, on destruction.
#include "foundation/testing/TemporaryDeviceRoot.h"
#include "objc/objc.h"

#include <string>
#include <vector>

namespace corbelle::testing {

class ResourceDevice {
public:
    static constexpr const char* bundleDirectory = "/Library/Application Support/CorbelleBundle.bundle";

    explicit ResourceDevice(const std::string& systemVersion = "14.4.1");

    std::string path(const std::string& devicePath) const { return device_.path(devicePath); }
    // Copies the committed CorbelleBundle.bundle onto the device.
    void installBundle();
    // Writes a file on the device, making its directories.
    void write(const std::string& devicePath, const std::string& bytes);
    // AppleLocale and AppleLanguages of .GlobalPreferences; an empty value is left out.
    void setLocale(const std::string& locale, const std::vector<std::string>& languages = {});

private:
    ns::test::TemporaryDeviceRoot device_{"corbelle-res"};
};

} // namespace corbelle::testing
