/*
 * Creates alert actions, registers their class and selectors with the runtime, and routes their
 * allocation and release through one pool for the type.
 */
#include "AlertAction.h"

#include "foundation/SlabPool.h"

namespace ui {

// A sheet of every folder holds thousands of buttons: side by side in a pool of their own.
void* AlertAction::operator new(size_t size) { return ns::PooledStorage<AlertAction>::allocate(size); }
void AlertAction::operator delete(void* block, size_t size) noexcept {
    ns::PooledStorage<AlertAction>::deallocate(block, size);
}

Ref<AlertAction> AlertAction::make(Id title, int64_t style, ActionHandler handler) {
    auto a = objc::make<AlertAction>();
    a->title_ = std::move(title);
    // The style is checked at full width before it is narrowed to int8_t: 257 becomes the default
    // style here, whereas casting first would wrap it to 1.
    a->style_ = static_cast<int8_t>(
        style == UIAlertActionStyleCancel || style == UIAlertActionStyleDestructive ? style : UIAlertActionStyleDefault);
    a->handler_ = std::move(handler);
    return a;
}

void AlertAction::registerClass() {
    objc::define<AlertAction>("UIAlertAction", "NSObject")
        .classMethod<&AlertAction::make>("actionWithTitle:style:handler:")
        .method<&AlertAction::title>("title")
        .method<&AlertAction::style>("style")
        .property<&AlertAction::isEnabled, &AlertAction::setEnabled>("enabled", "isEnabled");
}

} // namespace ui
