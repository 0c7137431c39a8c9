#include "AlertController.h"

#include "Device.h"

#include "foundation/Array.h"

#include <atomic>

namespace ui {

Ref<AlertController> AlertController::make(Id title, Id message, int64_t style) {
    static std::atomic<uint64_t> made{0};
    auto a = objc::make<AlertController>();
    a->serial_ = made.fetch_add(1, std::memory_order_relaxed) + 1;
    a->title_ = std::move(title);
    a->message_ = std::move(message);
    a->style_ = style == UIAlertControllerStyleActionSheet ? style : UIAlertControllerStyleAlert;
    return a;
}

namespace {
// What an action first added to an alert that has gone names as its first controller: no alert
// made later, at whatever address, takes it for one of its own.
const char departedController = 0;
} // namespace

AlertController::~AlertController() {
    for (Ref<AlertAction>& a : actions_) {
        if (a->firstController_ == this) a->firstController_ = &departedController;
        a = nullptr;
    }
}

bool AlertController::holds(const AlertAction& action) const {
    if (action.firstController_ == this) return true;
    return action.firstController_ && alsoHeld_.count(&action);
}

void AlertController::addAction(Id action) {
    Ref<AlertAction> a = objc::cast<AlertAction>(action);
    if (!a || holds(*a)) return;
    if (a->style() == UIAlertActionStyleCancel && hasCancelAction_) {
        objc::Exception::raise(objc::NSInternalInconsistencyException,
                               "UIAlertController can only have one action with a style of UIAlertActionStyleCancel");
    }
    if (!a->firstController_) a->firstController_ = this;
    else alsoHeld_.insert(a.get());
    hasCancelAction_ = hasCancelAction_ || a->style() == UIAlertActionStyleCancel;
    actions_.push_back(std::move(a));
}

Id AlertController::actions() const { return ns::array(std::vector<Id>(actions_.begin(), actions_.end())); }

void AlertController::addTextField(TextFieldHandler configure) {
    if (style_ != UIAlertControllerStyleAlert)
        objc::Exception::raise(objc::NSInternalInconsistencyException,
                               "Text fields can only be added to an alert controller of style "
                               "UIAlertControllerStyleAlert");
    auto field = objc::make<TextField>();
    fields_.push_back(field);
    if (configure) configure(field);
}

Id AlertController::textFields() const { return ns::array(std::vector<Id>(fields_.begin(), fields_.end())); }

Id AlertController::popoverPresentationController() {
    if (style_ != UIAlertControllerStyleActionSheet || Device::current()->userInterfaceIdiom() != UIUserInterfaceIdiomPad)
        return nullptr;
    if (!popover_) popover_ = objc::make<PopoverPresentationController>();
    return popover_;
}

void AlertController::willBePresented(ViewController* presenter) {
    if (!objc::cast<PopoverPresentationController>(popoverPresentationController())) return;
    if (popover_->hasAnchor()) {
        popover_->presented();
        return;
    }
    objc::Exception::raise(
        objc::NSGenericException,
        "Your application has presented a UIAlertController (" + description() +
            ") of style UIAlertControllerStyleActionSheet from " + presenter->isa()->name() + " (" +
            presenter->description() +
            "). The modalPresentationStyle of a UIAlertController with this style is UIModalPresentationPopover. "
            "You must provide location information for this popover through the alert controller's "
            "popoverPresentationController. You must provide either a sourceView and sourceRect or a barButtonItem.  "
            "If this information is not known when you present the alert controller, you may provide it in the "
            "UIPopoverPresentationControllerDelegate method -prepareForPopoverPresentation.");
}

} // namespace ui
