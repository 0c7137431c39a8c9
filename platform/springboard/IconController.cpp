#include "IconController.h"

namespace springboard {

namespace {
Ref<IconController>& sharedSlot() {
    // Never destroyed: injected libraries may still message it while the process exits.
    static auto* slot = new Ref<IconController>();
    return *slot;
}
} // namespace

void IconController::registerClass() {
    objc::define<IconController>("SBIconController", "NSObject")
        .classMethod<&IconController::shared>("sharedInstance")
        .method<&IconController::model>("model")
        .method<&IconController::iconManager>("iconManager");
}

Ref<IconController> IconController::shared() { return sharedSlot(); }
void IconController::setShared(Ref<IconController> controller) { sharedSlot() = std::move(controller); }

} // namespace springboard
