#include "MethodHook.h"

#include "SuperCall.h"

#include "foundation/Log.h"

#include <mutex>

namespace loader {

namespace {
std::mutex& hooksLock() {
    static auto* m = new std::mutex;
    return *m;
}
std::vector<InstalledHook>& hooks() {
    static auto* h = new std::vector<InstalledHook>; // reported until the process ends
    return *h;
}

// The loader's own words in the system log, so a library's failed request can be found there.
bool refuse(const std::string& message) {
    ns::Log::write(message);
    return false;
}
} // namespace

std::vector<InstalledHook> installedHooks() {
    std::lock_guard guard(hooksLock());
    return hooks();
}

bool hookMessage(objc::Class* cls, objc::Sel sel, objc::Imp replacement, objc::Imp* previous, objc::SigId sig) {
    if (!cls) return refuse("MS:Warning: nil class argument");
    if (!sel) return refuse("MS:Warning: nil sel argument");
    if (!replacement) return refuse("MS:Warning: nil imp argument");
    const objc::Method* current = objc::Runtime::findMethod(cls, sel);
    if (!current)
        return refuse("MS:Error: message not found [" + cls->name() + " " + sel->name + "]");
    // Inherited: the method the superclass answers with is the very one cls answers with.
    const bool inherited = objc::Runtime::findMethod(cls->superclass(), sel) == current;
    objc::Imp prev = objc::Runtime::replaceMethod(cls, sel, replacement, sig);
    if (inherited) prev = SuperCall::make(cls, sel);
    if (previous) *previous = prev;
    std::lock_guard guard(hooksLock());
    hooks().push_back({cls->name(), sel->name, cls->isMetaClass()});
    return true;
}

} // namespace loader
