#include "AlertAction.h"

namespace ui {

Ref<AlertAction> AlertAction::make(Id title, int64_t style, ActionHandler handler) {
    auto a = objc::make<AlertAction>();
    a->title_ = std::move(title);
    a->style_ = style == UIAlertActionStyleCancel || style == UIAlertActionStyleDestructive ? style
                                                                                             : UIAlertActionStyleDefault;
    a->handler_ = std::move(handler);
    return a;
}

} // namespace ui
