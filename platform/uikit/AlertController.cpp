#include "AlertController.h"

#include "foundation/Array.h"

#include <algorithm>
#include <cstdio>

namespace ui {

Ref<AlertController> AlertController::make(Id title, Id message, int64_t style) {
    auto a = objc::make<AlertController>();
    a->title_ = std::move(title);
    a->message_ = std::move(message);
    a->style_ = style == UIAlertControllerStyleActionSheet ? style : UIAlertControllerStyleAlert;
    return a;
}

void AlertController::addAction(Id action) {
    Ref<AlertAction> a = objc::cast<AlertAction>(action);
    if (!a || std::find(actions_.begin(), actions_.end(), a) != actions_.end()) return;
    if (a->style() == UIAlertActionStyleCancel &&
        std::any_of(actions_.begin(), actions_.end(),
                    [](const Ref<AlertAction>& x) { return x->style() == UIAlertActionStyleCancel; })) {
        std::fprintf(stderr, "Warning: UIAlertController can only have one action with a style of "
                             "UIAlertActionStyleCancel; the second is not added\n");
        return;
    }
    actions_.push_back(std::move(a));
}

Id AlertController::actions() const { return ns::array(std::vector<Id>(actions_.begin(), actions_.end())); }

void AlertController::addTextField(TextFieldHandler configure) {
    if (style_ != UIAlertControllerStyleAlert) {
        std::fprintf(stderr, "Warning: text fields can only be added to an alert controller of style "
                             "UIAlertControllerStyleAlert; the field is not added\n");
        return;
    }
    auto field = objc::make<TextField>();
    fields_.push_back(field);
    if (configure) configure(field);
}

Id AlertController::textFields() const { return ns::array(std::vector<Id>(fields_.begin(), fields_.end())); }

void AlertController::didDismiss() {
    for (auto& a : actions_) a->releaseHandler();
}

} // namespace ui
