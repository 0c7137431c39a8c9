#pragma once
// The loader's method-replacement facility. Installs a replacement as a method of a class (or,
// given a class's meta class, of its class-level side) and writes the implementation that was in
// force before into a slot the caller owns. When the method is only inherited, the replacement
// is added to the class itself, the superclass is untouched, and the slot receives code that
// calls the superclass's implementation as it is at each call (see SuperCall). Replacing twice
// chains: the second slot receives the first replacement.
//
// As the platform's loader, it refuses what it cannot do: no class, selector or replacement, or
// a selector the class neither has nor inherits, installs nothing, leaves the slot as it was and
// writes the loader's error to the system log ("MS:Error: message not found [SBIconView
// fresh]", for either side of the class). Only what was installed is reported.
#include "objc/objc.h"

#include <string>
#include <vector>

namespace loader {

// Untyped form, as the platform's: replacement and slot hold R(*)(Object*, Sel, A...). True when
// the replacement was installed; false when it was refused (see above).
bool hookMessage(objc::Class* cls, objc::Sel sel, objc::Imp replacement, objc::Imp* previous, objc::SigId sig);

// One replacement the facility installed, as a process reports it ("-[SBIconView icon]").
struct InstalledHook {
    std::string className;
    std::string selector;
    bool classLevel;
    std::string describe() const { return std::string(classLevel ? "+[" : "-[") + className + " " + selector + "]"; }
};
// Every replacement installed in this process so far, in order, for the process's status report.
// Thread-safe.
std::vector<InstalledHook> installedHooks();

// Typed form: the replacement's type is checked against the method it replaces.
template <class R, class... A>
bool hookMessage(objc::Class* cls, std::string_view selector, R (*replacement)(objc::Object*, objc::Sel, A...),
                 R (**previous)(objc::Object*, objc::Sel, A...)) {
    static_assert((std::is_same_v<A, objc::norm_t<A>> && ...), "argument types must be normalised (Id, int64_t...)");
    objc::Imp prev = previous ? reinterpret_cast<objc::Imp>(*previous) : nullptr; // kept when refused
    bool installed = hookMessage(cls, objc::sel(selector), reinterpret_cast<objc::Imp>(replacement), &prev,
                                 objc::signatureOf<R, A...>());
    if (previous) *previous = reinterpret_cast<R (*)(objc::Object*, objc::Sel, A...)>(prev);
    return installed;
}

} // namespace loader
