#pragma once
// The settings package's appearance settings: the colours a pane is drawn with. Registered as
// "HBAppearanceSettings" with tintColor, setTintColor:, tableViewCellSeparatorColor,
// setTableViewCellSeparatorColor:. Unset colours (none) leave the platform's own.
#include "objc/objc.h"

namespace settingskitui {

using objc::Id;
using objc::Ref;

class AppearanceSettings : public objc::Object {
public:
    static void registerClass();
    Id tintColor() const { return tint_; }
    void setTintColor(Id color) { tint_ = std::move(color); }
    Id tableViewCellSeparatorColor() const { return separator_; }
    void setTableViewCellSeparatorColor(Id color) { separator_ = std::move(color); }

private:
    Id tint_;
    Id separator_;
};

} // namespace settingskitui
