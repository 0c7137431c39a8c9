/*
 * Builds alerts and action sheets, collects their buttons and text fields, and raises where the
 * platform refuses. Buttons go into an ordered list for display and into an address table for
 * quick duplicate checks, and the two must grow together. A popover is made when first asked for
 * on a pad sheet. Presenting such a sheet checks that popover for an anchor, so the caller has to
 * set one beforehand.
 */
#include "AlertController.h"

#include "Device.h"

#include "foundation/Array.h"

#include <atomic>

namespace ui {

Ref<AlertController> AlertController::make(Id title, Id message, int64_t style) {
    static std::atomic<uint64_t> made{0};
    auto a = objc::make<AlertController>();
    // fetch_add gives the old value, so the first alert gets 1 and 0 stays the mark of an
    // unnumbered one. Relaxed order is enough, as the numbers need to differ and not to order
    // other memory.
    a->serial_ = made.fetch_add(1, std::memory_order_relaxed) + 1;
    a->title_ = std::move(title);
    a->message_ = std::move(message);
    a->style_ = style == UIAlertControllerStyleActionSheet ? style : UIAlertControllerStyleAlert;
    return a;
}

AlertController::~AlertController() = default;

namespace {
// Actions lie side by side in their pool, 16-byte aligned: the address without its low bits,
// mixed so that neighbours spread over the table (kept in turn, they would crowd each other
// where the table wraps).
size_t slotOf(const AlertAction* action, size_t mask) {
    // The mask must be a power of two less one, such as 15 for 16 slots, or some slots could not
    // be reached.
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(action) >> 4) * 0x9E3779B97F4A7C15ull >> 20) & mask;
}
} // namespace

bool AlertController::HeldActions::contains(const AlertAction* action) const {
    // Before the first insert there is no table: size() - 1 would wrap to a huge mask and the
    // probe would read out of range.
    if (slots.empty()) return false;
    // The walk ends at an empty slot, which exists because insert keeps at least half the table
    // free.
    for (size_t at = slotOf(action, slots.size() - 1); slots[at]; at = (at + 1) & (slots.size() - 1))
        if (slots[at] == action) return true;
    return false;
}

bool AlertController::HeldActions::insert(const AlertAction* action) {
    // Grows before the table passes half full: the first insert makes 16 slots, the ninth (2 * 9 >
    // 16) makes 32.
    if (2 * (count + 1) > slots.size()) {
        std::vector<const AlertAction*> old(std::max<size_t>(16, 2 * slots.size()), nullptr);
        old.swap(slots);
        for (const AlertAction* a : old)
            if (a) {
                // The mask has changed, so old positions no longer hold. The entries are distinct,
                // so finding an empty slot is enough.
                size_t at = slotOf(a, slots.size() - 1);
                while (slots[at]) at = (at + 1) & (slots.size() - 1);
                slots[at] = a;
            }
    }
    size_t at = slotOf(action, slots.size() - 1);
    for (; slots[at]; at = (at + 1) & (slots.size() - 1))
        if (slots[at] == action) return false;
    slots[at] = action;
    ++count;
    return true;
}

void AlertController::addAction(Id action) {
    Ref<AlertAction> a = objc::cast<AlertAction>(action);
    if (!a) return;
    // A cancel action already held passes here and is dropped by insert below. Refusing comes
    // before any change, so a caught exception leaves the alert as it was.
    if (a->style() == UIAlertActionStyleCancel && hasCancelAction_ && !held_.contains(a.get())) {
        objc::Exception::raise(objc::NSInternalInconsistencyException,
                               "UIAlertController can only have one action with a style of UIAlertActionStyleCancel");
    }
    // The table holds bare addresses; the reference kept in actions_ stops them from being reused
    // while the alert lives.
    if (!held_.insert(a.get())) return;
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
    // Listed before it is configured, so a handler that asks the alert for its fields finds this
    // one.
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
    // Called for its effect too: on a pad sheet it makes popover_, which the lines below use
    // without a check.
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

void AlertController::registerClass() {
    objc::define<AlertController>("UIAlertController", "UIViewController")
        .classMethod<&AlertController::make>("alertControllerWithTitle:message:preferredStyle:")
        .method<&AlertController::title>("title")
        .method<&AlertController::message>("message")
        .method<&AlertController::preferredStyle>("preferredStyle")
        .method<&AlertController::addAction>("addAction:")
        .method<&AlertController::actions>("actions")
        .method<&AlertController::addTextField>("addTextFieldWithConfigurationHandler:")
        .method<&AlertController::textFields>("textFields")
        .method<&AlertController::popoverPresentationController>("popoverPresentationController");
}

} // namespace ui
