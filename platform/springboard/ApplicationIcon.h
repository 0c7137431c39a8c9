#pragma once
// SBApplicationIcon: an app, known by its bundle identifier.
#include "AppCatalog.h"
#include "Icon.h"

namespace springboard {

class ApplicationIcon : public Icon {
public:
    ApplicationIcon() = default;
    explicit ApplicationIcon(AppInfo info) : info_(std::move(info)) {}

    static void registerClass();
    static Ref<ApplicationIcon> make(AppInfo info);

    const std::string& bundleId() const { return info_.bundleId; }
    std::string name() const override { return info_.displayName; }
    const std::string& displayName() const { return info_.displayName; }
    Id applicationBundleID() const;
    // A fresh list of the app's own shortcut items (new objects each call).
    Id shortcutItems() const;
    IconSnapshot snapshot() const override;

private:
    AppInfo info_;
};

} // namespace springboard
