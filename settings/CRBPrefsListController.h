#pragma once
// The bundle's first pane: the rows of "Prefs" under a header image, the title "Corbelle" in
// the bar giving way to the bundle's icon once the list is scrolled past 70 points, the master
// switch "enabled" (every other row greys out while it is off), and a "Respring" button that
// appears once the master switch was changed and restarts the home screen.
//
// A class the bundle makes at run time, "CRBPrefsListController" (a "CRBBasePreferences"), the
// bundle's principal class, with the properties iconView, respringButton, headerView and
// headerImageView (strong) in instance variables.
#include "rt/Runtime.h"

namespace corbelleprefs {

class CRBPrefsListController {
public:
    static constexpr const char* masterKey = "enabled";
    static constexpr const char* plistName = "Prefs";
    static constexpr const char* iconPath = "/Library/PreferenceBundles/CorbellePrefs.bundle/icon@2x.png";
    static constexpr const char* headerPath = "/Library/PreferenceBundles/CorbellePrefs.bundle/header.png";
    static constexpr double iconThreshold = 70.0;
    static constexpr double fadeDuration = 0.2;
    static constexpr double stretchLimit = -20.0;
    // The bars above the table where it cannot say (no adjustedContentInset): a Home-button
    // phone's 20-point status bar and 44-point navigation bar.
    static constexpr double barAllowance = 64.0;

    // Registers the class (idempotent, after CRBBasePreferences) and gives it; none when its
    // superclass is not registered or the name is taken.
    static rt::Class registerClass();
};

} // namespace corbelleprefs
