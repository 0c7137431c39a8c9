#pragma once
// The controller of every further pane: the opening row's "ZKSubPrefs" names the plist whose
// rows it shows, and the row's name becomes its title. It names no master switch, so only its
// `disabledSpecifiers` grey rows out.
//
// "ZKSubPrefs" is input from a plist and names a file: only a plain name inside the bundle is
// taken (not empty, no "/", not "." or ".."). Any other value loads nothing, keeps the rows the
// pane has, and is written to the system log.
//
// Registered as "CRBSubPrefsListController" (a "CRBBasePreferences").
#include "CRBBasePreferences.h"

namespace corbelleprefs {

class CRBSubPrefsListController : public CRBBasePreferences {
public:
    static constexpr const char* plistProperty = "ZKSubPrefs";

    void setSpecifier(Id specifier);
    void reloadSpecifiers();
    void loadFromSpecifier(Id specifier);

    static void registerClass();
};

} // namespace corbelleprefs
