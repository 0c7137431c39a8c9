#pragma once
// The process-wide settings record: the one instance of "CorbelleManager", an NSObject subclass
// the library makes at run time, whose instance variables are the bound fields. They are written
// only by the preferences store's bindings (see Startup); every other part of the library only
// reads them.
#include "rt/Runtime.h"

namespace corbelle {

class CorbelleManager {
public:
    // The one record of the process, created on first use (thread-safe, exactly one is ever made)
    // and kept until the process ends. Callers hold no reference of their own.
    static rt::Id sharedInstance();

    // The entry's title (the record's `getCorbelleLocalizedText`): "Corbelle" for an empty stored
    // title or a value that is not a string, the stored title otherwise, none when the field
    // holds none. Unowned; the default is one string kept for the process, so no pool is needed.
    static rt::Id getCorbelleLocalizedText(rt::Id record = sharedInstance());

    // A record's bound fields, in this order; a fresh record holds false, false and none. The
    // title's field holds a reference of its own: whoever writes it releases what it held. For
    // none (no record could be made) they are fields of the library's own, starting the same.
    static bool& enabled(rt::Id record = sharedInstance());
    static bool& showItemAfterOtherOnes(rt::Id record = sharedInstance());
    static rt::Id& corbelleLocalizedTitle(rt::Id record = sharedInstance());

    static constexpr const char* defaultTitle = "Corbelle";
};

// Registers the record's class with the runtime; idempotent, thread-safe.
void registerCorbelleManagerClass();

} // namespace corbelle
