#pragma once
// What the home screen knows about each app: its display name and its own shortcut items.
// The stock apps are built in; apps installed on the device ("/Applications/<Name>.app/Info.plist"
// with CFBundleIdentifier, CFBundleDisplayName or CFBundleName, and UIApplicationShortcutItems)
// add to them or override them. An app the catalog does not know is shown under the last part
// of its bundle identifier, without shortcut items. A new device carries the stock apps as
// bundles under /Applications (see infoPlist), as a phone does.
#include "objc/objc.h"

#include <map>
#include <string>
#include <vector>

namespace springboard {

using objc::Id;

struct ShortcutSpec {
    std::string type;
    std::string title;
};

struct AppInfo {
    std::string bundleId;
    std::string displayName;
    std::vector<ShortcutSpec> shortcuts;
};

class AppCatalog {
public:
    static constexpr const char* applicationsDir = "/Applications";

    // The stock apps of a new device, in no particular order.
    static const std::vector<AppInfo>& stockApps();

    // Stock apps plus those installed on the device under its root.
    static AppCatalog loadFromDevice();

    AppInfo lookup(const std::string& bundleId) const;
    bool knows(const std::string& bundleId) const { return apps_.count(bundleId) != 0; }
    // The apps installed on the device (a bundle under /Applications, as the platform's own apps
    // are too), in the order found: the home screen shows each of them somewhere.
    const std::vector<std::string>& installedBundleIds() const { return installed_; }
    // The Info.plist a stock app's bundle holds on a device, for making one.
    static Id infoPlist(const AppInfo& app);
    void add(AppInfo info) { apps_[info.bundleId] = std::move(info); }

private:
    std::map<std::string, AppInfo> apps_;
    std::vector<std::string> installed_;
};

} // namespace springboard
