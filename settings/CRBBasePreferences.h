#pragma once
// The common base of the bundle's list controllers: the bundle's look (tint, invisible
// separators, a bold centred label as the bar's title, no large titles, row text that shrinks
// to fit), every row's value from the preferences store of "com.velmaro.corbelle" or the row's
// plist default, every change written, synchronised and announced by the row's
// "PostNotification", and the rows' enabled state: rows on `disabledSpecifiers` are greyed out,
// and while the pane's master switch (`masterSwitchKey`) is off every row but the switch's own.
//
// Registered as "CRBBasePreferences" (an "HBRootListController"). Subclasses replace
// `setupNavigationTitleView` and `enableDisableCellIfNeededForKey:value:`, which `init` and the
// value reads and writes send to the most derived class. Main thread only.
//
// Bad rows: a row without "key" has no stored value (it shows its "default") and a change to it
// is not stored; a row without "PostNotification" announces nothing; a "default" that is not a
// number or a string reads as false where a boolean is needed (a string by its boolValue:
// "YES", "true", "1" are true).
//
// The master switch greys the other rows out at once because the package's own write (step 1 of a
// write) puts the value into the row's "defaults" domain before the reload reads it: the master
// switch's row must therefore name "defaults" (Prefs.plist does); without it the rows follow on
// their next display.
#include "settingskitui/RootListController.h"

namespace corbelleprefs {

using objc::Id;
using objc::Ref;

inline constexpr const char* preferenceDomain = "com.velmaro.corbelle";

class CRBBasePreferences : public settingskitui::RootListController {
public:
    static constexpr double tintRed = 0.573, tintGreen = 0.212, tintBlue = 0.443;
    static constexpr double disabledTextFieldAlpha = 0.4;
    static constexpr double headerColorOpacity = 0.85;

    Id init();
    void viewDidLoad();
    void viewWillAppear(bool animated);
    void setupNavigationTitleView();
    void willDisplayCell(Id table, Id cell, Id indexPath);
    Id readPreferenceValue(Id specifier);
    void setPreferenceValue(Id value, Id specifier);
    void enableDisableCellIfNeededForKey(Id key, Id value) {}
    void setCellEnabled(Id cell, bool enabled);
    void reloadAllSpecifiersToSetCorrectCellEnabledState();
    void enableAllCellsExcept(bool enabled, Id key);
    void enableAllCellsInGroupExcept(bool enabled, int64_t group, Id key);
    void enableCellWithKey(bool enabled, Id key);
    void enableCellWithIndexPath(bool enabled, Id indexPath);
    void enableCellWithSpecifier(bool enabled, Id specifier);
    Id getSpecifierWithKey(Id key);
    bool getBoolDefaultValueForSpecifier(Id specifier);
    bool getBoolOrDefaultForKey(Id key);
    void setCorrectCellState(Id cell, Id indexPath);
    Id getHeaderColorFromColor(Id color);
    bool shouldReloadSpecifiersOnResume() const { return false; }

    // Properties (strong).
    Id preferences;
    Id disabledSpecifiers; // NSMutableArray of PSSpecifier, each at most once
    Id masterSwitchKey;
    Id titleLabel;

    // True while this pane reloads its visible rows for their enabled state (see
    // reloadAllSpecifiersToSetCorrectCellEnabledState).
    bool reloadingForCellState = false;

    // Registers the class (idempotent); needs the settings package's classes.
    static void registerClass();
};

} // namespace corbelleprefs
