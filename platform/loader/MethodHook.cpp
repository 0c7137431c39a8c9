#include "MethodHook.h"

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
} // namespace

std::vector<InstalledHook> installedHooks() {
    std::lock_guard guard(hooksLock());
    return hooks();
}

bool hookMessage(objc::Class* cls, objc::Sel sel, objc::Imp replacement, objc::Imp* previous, objc::SigId sig) {
    if (!cls || !sel || !replacement) {
        if (previous) *previous = nullptr;
        return false;
    }
    objc::Imp prev = objc::Runtime::replaceMethod(cls, sel, replacement, sig);
    if (previous) *previous = prev;
    std::lock_guard guard(hooksLock());
    hooks().push_back({cls->name(), sel->name, cls->isMetaClass()});
    return true;
}

} // namespace loader
