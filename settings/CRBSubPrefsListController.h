#pragma once
// The controller of every further pane: the opening row's "ZKSubPrefs" names the plist whose
// rows it shows, and the row's name becomes its title. It names no master switch, so only its
// `disabledSpecifiers` grey rows out.
//
// "ZKSubPrefs" is input from a plist and names a file: only a plain name inside the bundle is
// taken (not empty, no "/", not "." or ".."). Any other value loads nothing, keeps the rows the
// pane has, and is written to the system log.
//
// A class the bundle makes at run time, "CRBSubPrefsListController" (a "CRBBasePreferences").
#include "rt/Runtime.h"

namespace corbelleprefs {

class CRBSubPrefsListController {
public:
    static constexpr const char* plistProperty = "ZKSubPrefs";

    // Registers the class (idempotent, after CRBBasePreferences) and gives it; none when its
    // superclass is not registered or the name is taken.
    static rt::Class registerClass();
    // Whether a value names a plist inside the bundle: a string, not empty, not "." or "..",
    // with no "/" and no NUL.
    static bool isPlainName(rt::Id name);
};

} // namespace corbelleprefs
