/*
 * Checks the loosely typed arguments, then passes each call to the id's AppDomain, so callers
 * share its view and observers; a null domain becomes none, no change or false.
 */
#include "CFPreferences.h"

#include "AppDomain.h"

#include "foundation/String.h"

namespace cfprefs {

namespace {
AppDomain* domainOf(const Id& appId) {
    return objc::cast<ns::String>(appId) ? AppDomain::forAppId(ns::text(appId)) : nullptr;
}
} // namespace

Id copyAppValue(Id key, Id appId) {
    AppDomain* domain = objc::cast<ns::String>(key) ? domainOf(appId) : nullptr;
    return domain ? domain->value(ns::text(key)) : Id();
}

void setAppValue(Id key, Id value, Id appId) {
    if (!objc::cast<ns::String>(key)) return;
    // A none value is passed on, and removes the key.
    if (AppDomain* domain = domainOf(appId)) domain->setValue(ns::text(key), std::move(value));
}

bool appSynchronize(Id appId) {
    AppDomain* domain = domainOf(appId);
    return domain && domain->synchronize();
}

} // namespace cfprefs
