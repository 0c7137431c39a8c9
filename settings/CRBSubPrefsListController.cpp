#include "CRBSubPrefsListController.h"

#include "preferences/SpecifierPlist.h"

#include "host/Host.h"

#include "foundation/Log.h"
#include "foundation/String.h"

namespace corbelleprefs {

using objc::send;

namespace {
objc::Class* subClass() { return objc::getClass("CRBSubPrefsListController"); }

// The plist name comes from a row: only a plain name inside the bundle, as the loader itself requires.
bool isPlainName(const Id& name) { return objc::cast<ns::String>(name) && ps::SpecifierPlist::isPlainName(ns::text(name)); }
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
