#pragma once
// The common base of the bundle's list controllers: the bundle's look (tint, invisible
// separators, a bold centred label as the bar's title, no large titles, row text that shrinks
// to fit), every row's value from the preferences store of "com.velmaro.corbelle" or the row's
// plist default, every change written, synchronised and announced by the row's
// "PostNotification", and the rows' enabled state: rows on `disabledSpecifiers` are greyed out,
// and while the pane's master switch (`masterSwitchKey`) is off every row but the switch's own.
//
// A class the bundle makes at run time, "CRBBasePreferences", under the settings package's
// "HBRootListController", with the properties preferences, disabledSpecifiers, masterSwitchKey
// and titleLabel (strong) and reloadingForCellState in instance variables. Subclasses replace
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
#include "rt/Runtime.h"

namespace corbelleprefs {

inline constexpr const char* preferenceDomain = "com.velmaro.corbelle";

class CRBBasePreferences {
public:
    static constexpr double tintRed = 0.573, tintGreen = 0.212, tintBlue = 0.443;
    static constexpr double disabledTextFieldAlpha = 0.4;
    static constexpr double headerColorOpacity = 0.85;

    // Registers the class (idempotent) and gives it; none when the settings package's root list
    // controller is not loaded or the name is taken.
    static rt::Class registerClass();

    // A pane's strong properties, for its subclasses: whoever writes one releases what it held
    // (see host::keep). The pane must be of this class or a subclass.
    static rt::Id& titleLabel(rt::Id pane);
    static rt::Id& masterSwitchKey(rt::Id pane);
};

} // namespace corbelleprefs
