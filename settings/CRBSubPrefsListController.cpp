#include "CRBSubPrefsListController.h"

#include "CRBBasePreferences.h"

#include "host/Host.h"

namespace corbelleprefs {

using rt::Id;
using rt::Sel;
using rt::send;
using rt::sel;

namespace {
rt::Class subClass = nullptr;

// UTF-16 units of UTF-8 text, as NSString's length counts them: a four-byte sequence is two.
uint64_t utf16Length(const char* text) {
    uint64_t units = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if ((*p & 0xC0) == 0x80) continue; // a continuation byte
        units += (*p >= 0xF0) ? 2 : 1;
    }
    return units;
}

void loadFromSpecifier(Id self, Sel, Id specifier) {
    Id plist = host::property(specifier, CRBSubPrefsListController::plistProperty);
    if (plist) {
        if (CRBSubPrefsListController::isPlainName(plist)) host::setSpecifiersOf(self, host::loadSpecifiers(self, plist));
        else host::log({host::str("refusing ZKSubPrefs "), plist, host::str(": not a plain plist name inside the bundle")});
    }
    Id name = host::name(specifier);
    send<void, Id>(self, sel("setTitle:"), name);
    send<void, Id>(host::navigationItem(self), sel("setTitle:"), name);
    send<void, Id>(CRBBasePreferences::titleLabel(self), sel("setText:"), name);
}

void setSpecifier(Id self, Sel cmd, Id specifier) {
    send<void, Id>(self, sel("loadFromSpecifier:"), specifier);
    rt::sendSuper<void, Id>(self, subClass, cmd, specifier);
}

void reloadSpecifiers(Id self, Sel) { send<void, Id>(self, sel("loadFromSpecifier:"), send<Id>(self, sel("specifier"))); }

void makeClass(void*) {
    rt::Class cls = rt::allocateClassPair(CRBBasePreferences::registerClass(), "CRBSubPrefsListController");
    if (!cls) return;
    rt::addMethod<&setSpecifier>(cls, sel("setSpecifier:"), "v@:@");
    rt::addMethod<&reloadSpecifiers>(cls, sel("reloadSpecifiers"), "v@:");
    rt::addMethod<&loadFromSpecifier>(cls, sel("loadFromSpecifier:"), "v@:@");
    rt::registerClassPair(cls);
    subClass = cls;
}
} // namespace

// The name comes from a row and names a file: only a plain file name inside the bundle, as the
// loader itself requires.
bool CRBSubPrefsListController::isPlainName(Id name) {
    if (!host::isKind(name, "NSString")) return false;
    const char* text = rt::utf8(name);
    // The UTF-8 text ends at a NUL: a string longer than its text holds one.
    if (!*text || utf16Length(text) != send<uint64_t>(name, sel("length"))) return false;
    if ((text[0] == '.' && text[1] == '\0') || (text[0] == '.' && text[1] == '.' && text[2] == '\0')) return false;
    for (const char* p = text; *p; ++p)
        if (*p == '/') return false;
    return true;
}

rt::Class CRBSubPrefsListController::registerClass() {
    static intptr_t once = 0;
    rt::dispatchOnce(&once, &makeClass, nullptr);
    return subClass;
}

} // namespace corbelleprefs
