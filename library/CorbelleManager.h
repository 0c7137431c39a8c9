#pragma once
// The process-wide settings record. Its fields are written only by the preferences store's
// bindings (see Startup); every other part of the library only reads them.
#include "objc/objc.h"

namespace corbelle {

class CorbelleManager : public objc::Object {
public:
    // The one record of the process, created on first use (thread-safe, exactly one is ever made).
    // Callers hold no reference of their own: each use asks again.
    static CorbelleManager* sharedInstance();

    // The entry's title: "Corbelle" for an empty stored title or a value that is not a string,
    // the stored title otherwise, none when the field holds none.
    objc::Id getCorbelleLocalizedText() const;

    // Bound fields, in this order. A fresh record holds false, false and none.
    bool enabled = false;
    bool showItemAfterOtherOnes = false;
    objc::Id corbelleLocalizedTitle;

    static constexpr const char* defaultTitle = "Corbelle";
};

// Registers the record's class with the runtime; idempotent.
void registerCorbelleManagerClass();

} // namespace corbelle
