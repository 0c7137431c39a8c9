#include "CRBSubPrefsListController.h"

#include "host/Host.h"

#include "foundation/Log.h"
#include "foundation/String.h"

#include <string>

namespace corbelleprefs {

using objc::send;

namespace {
objc::Class* subClass() { return objc::getClass("CRBSubPrefsListController"); }

// The plist name comes from a row: only a plain file name inside the bundle (not empty, not "."
// or "..", no "/" and no NUL), as the loader itself requires.
bool isPlainName(const Id& name) {
    if (!send<bool>(name, "isKindOfClass:", Id(objc::getClass("NSString")))) return false;
    if (send<uint64_t>(name, "length") == 0) return false;
    for (const char* dots : {".", ".."})
        if (send<bool>(name, "isEqualToString:", Id(ns::str(dots)))) return false;
    for (const std::string& refused : {std::string("/"), std::string(1, '\0')})
        if (send<bool>(name, "containsString:", Id(ns::str(refused)))) return false;
    return true;
}
} // namespace

void CRBSubPrefsListController::loadFromSpecifier(Id specifier) {
    Id plist = host::property(specifier, plistProperty);
    if (plist) {
        if (isPlainName(plist)) specifiersIvar = host::loadSpecifiers(Id(this), plist);
        else ns::NSLog("refusing ZKSubPrefs %@: not a plain plist name inside the bundle", plist);
    }
    Id name = host::name(specifier);
    send<void>(this, "setTitle:", name);
    send<void>(host::navigationItem(Id(this)), "setTitle:", name);
    send<void>(titleLabel, "setText:", name);
}

void CRBSubPrefsListController::setSpecifier(Id specifier) {
    send<void>(this, "loadFromSpecifier:", specifier);
    objc::sendSuper<void>(this, subClass(), "setSpecifier:", specifier);
}

void CRBSubPrefsListController::reloadSpecifiers() { send<void>(this, "loadFromSpecifier:", send<Id>(this, "specifier")); }

void CRBSubPrefsListController::registerClass() {
    if (objc::getClass("CRBSubPrefsListController")) return;
    using T = CRBSubPrefsListController;
    objc::define<T>("CRBSubPrefsListController", "CRBBasePreferences")
        .method<&T::setSpecifier>("setSpecifier:")
        .method<&T::reloadSpecifiers>("reloadSpecifiers")
        .method<&T::loadFromSpecifier>("loadFromSpecifier:");
}

} // namespace corbelleprefs
