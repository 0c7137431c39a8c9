#include "MethodHook.h"

namespace loader {

void hookMessage(objc::Class* cls, objc::Sel sel, objc::Imp replacement, objc::Imp* previous, objc::SigId sig) {
    if (!cls || !sel || !replacement) {
        if (previous) *previous = nullptr;
        return;
    }
    objc::Imp prev = objc::Runtime::replaceMethod(cls, sel, replacement, sig);
    if (previous) *previous = prev;
}

} // namespace loader
