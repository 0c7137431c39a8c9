#pragma once
// SBSApplicationShortcutItem: one entry of an app icon's context menu. Made plainly (new, or
// alloc + init); every field starts as none. The host gives each app a fresh set of items each
// time an icon view is asked, so a caller may change the items it receives.
#include "objc/objc.h"

namespace springboard {

using objc::Id;
using objc::Ref;

class ShortcutItem : public objc::Object {
public:
    static void registerClass();
    // A new item with the three fields set (strings; none leaves a field unset).
    static Ref<ShortcutItem> make(const std::string& title, const std::string& type, const std::string& bundleId);

    Id localizedTitle() const { return title_; }
    void setLocalizedTitle(Id title) { title_ = std::move(title); }
    Id localizedSubtitle() const { return subtitle_; }
    void setLocalizedSubtitle(Id subtitle) { subtitle_ = std::move(subtitle); }
    Id type() const { return type_; }
    void setType(Id type) { type_ = std::move(type); }
    Id bundleIdentifierToLaunch() const { return bundleId_; }
    void setBundleIdentifierToLaunch(Id bundleId) { bundleId_ = std::move(bundleId); }

    std::string description() const override;

private:
    Id title_, subtitle_, type_, bundleId_;
};

} // namespace springboard
