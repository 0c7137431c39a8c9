#pragma once
// kCFCoreFoundationVersionNumber as a process on the device sees it: the number the platform's
// CoreFoundation of the device's system version reports (13.0 -> 1665.15, 14.0 -> 1751.108).
// The loader's filters compare against it (CoreFoundationVersion).
#include <string>

namespace loader {

class CoreFoundationVersion {
public:
    // The number for a system version ("14.4.1"): that of its release, or of the latest release
    // below it that the table knows; 0 for a version below them all or one that is no version.
    static double forSystemVersion(const std::string& systemVersion);
    // The number for the device's "/System/Library/CoreServices/SystemVersion.plist"
    // (ProductVersion); a device without one reports the default system, 14.4.1.
    static double ofDevice();
};

} // namespace loader
