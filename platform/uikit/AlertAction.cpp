#include "AlertAction.h"

#include "foundation/SlabPool.h"

namespace ui {

namespace {
ns::SlabPool& actionPool() {
    static ns::SlabPool* pool = new ns::SlabPool(sizeof(AlertAction)); // actions may go after main returns
    return *pool;
}
} // namespace

// A subclass of another size (none is made here, but the runtime's users may) uses the heap.
void* AlertAction::operator new(size_t size) {
    return size == sizeof(AlertAction) ? actionPool().allocate() : ::operator new(size);
}

void AlertAction::operator delete(void* block, size_t size) noexcept {
    if (size == sizeof(AlertAction)) actionPool().deallocate(block);
    else ::operator delete(block, size);
}

Ref<AlertAction> AlertAction::make(Id title, int64_t style, ActionHandler handler) {
    auto a = objc::make<AlertAction>();
    a->title_ = std::move(title);
    a->style_ = static_cast<int8_t>(
        style == UIAlertActionStyleCancel || style == UIAlertActionStyleDestructive ? style : UIAlertActionStyleDefault);
    a->handler_ = std::move(handler);
    return a;
}

} // namespace ui
