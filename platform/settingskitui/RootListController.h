#pragma once
// The settings package's root list controller: a PSListController that draws itself with an
// appearance-settings object and keeps its rows' values in the package's preferences store.
// Registered as "HBRootListController" (a "PSListController") with appearanceSettings,
// setAppearanceSettings:, and its own readPreferenceValue:, setPreferenceValue:specifier:,
// viewWillAppear:.
//
// Drawing: when its view appears, and when appearance settings are set on a loaded pane, the
// tint colour goes to the table, the switches of its rows and the navigation bar, the
// separator colour to the table.
//
// Values: a row's value is the store's object for its "key" in its "defaults" domain, else its
// "default". A change is set in that store at once, so the pane reads it back from then on, and
// is neither synchronised nor announced here: the pane that extends this write does both. A row
// without a string "key" or "defaults" is not stored.
#include "preferences/ListController.h"

namespace settingskitui {

using objc::Id;
using objc::Ref;

class RootListController : public ps::ListController {
public:
    static void registerClass();
    // Defined in the library that registers the class, so whoever derives from it loads that too.
    ~RootListController() override;
    Id appearanceSettings() const { return appearance_; }
    void setAppearanceSettings(Id settings);
    void applyAppearance();

    Id readValue(Id specifier);
    void setValue(Id value, Id specifier);

private:
    Id appearance_;
};

} // namespace settingskitui
