#include "CorbelleManager.h"

namespace corbelle {

namespace {
struct Layout {
    rt::Class cls = nullptr;
    ptrdiff_t enabled = -1;
    ptrdiff_t showItemAfterOtherOnes = -1;
    ptrdiff_t title = -1;
};
Layout layout;

rt::Id getCorbelleLocalizedTextMethod(rt::Id self, rt::Sel) { return CorbelleManager::getCorbelleLocalizedText(self); }
rt::Id sharedInstanceMethod(rt::Id, rt::Sel) { return CorbelleManager::sharedInstance(); }

void registerClass(void*) {
    rt::Class cls = rt::allocateClassPair(rt::getClass("NSObject"), "CorbelleManager");
    if (!cls) return; // the name is taken: no record can be made
    rt::addIvar(cls, "_enabled", sizeof(bool), 0, "B");
    rt::addIvar(cls, "_showItemAfterOtherOnes", sizeof(bool), 0, "B");
    rt::addIvar(cls, "_corbelleLocalizedTitle", sizeof(rt::Id), 3, "@");
    rt::addMethod<&getCorbelleLocalizedTextMethod>(cls, rt::sel("getCorbelleLocalizedText"), "@@:");
    rt::addMethod<&sharedInstanceMethod>(rt::metaClassOf(cls), rt::sel("sharedInstance"), "@@:");
    rt::registerClassPair(cls);
    layout.enabled = rt::ivarOffset(cls, "_enabled");
    layout.showItemAfterOtherOnes = rt::ivarOffset(cls, "_showItemAfterOtherOnes");
    layout.title = rt::ivarOffset(cls, "_corbelleLocalizedTitle");
    layout.cls = cls;
}

// The fields when no record could be made (another class took the name): the library's own,
// starting as a fresh record's.
struct Fallback {
    bool enabled = false;
    bool showItemAfterOtherOnes = false;
    rt::Id title = nullptr;
};
Fallback fallback;
} // namespace

void registerCorbelleManagerClass() {
    static intptr_t once = 0;
    rt::dispatchOnce(&once, &registerClass, nullptr);
}

rt::Id CorbelleManager::sharedInstance() {
    static intptr_t once = 0;
    static rt::Id shared = nullptr;
    rt::dispatchOnce(
        &once,
        [](void*) {
            registerCorbelleManagerClass();
            // The class's plain creation operation: owned, and kept (never released) for the process.
            shared = rt::send<rt::Id>(layout.cls, rt::sel("new"));
        },
        nullptr);
    return shared;
}

bool& CorbelleManager::enabled(rt::Id record) {
    return record ? rt::ivar<bool>(record, layout.enabled) : fallback.enabled;
}

bool& CorbelleManager::showItemAfterOtherOnes(rt::Id record) {
    return record ? rt::ivar<bool>(record, layout.showItemAfterOtherOnes) : fallback.showItemAfterOtherOnes;
}

rt::Id& CorbelleManager::corbelleLocalizedTitle(rt::Id record) {
    return record ? rt::ivar<rt::Id>(record, layout.title) : fallback.title;
}

rt::Id CorbelleManager::getCorbelleLocalizedText(rt::Id record) {
    static intptr_t once = 0;
    static rt::Id defaultText = nullptr;
    rt::dispatchOnce(
        &once,
        [](void*) {
            rt::AutoreleasePool pool;
            defaultText = rt::retain(rt::string(defaultTitle)); // kept for the process
        },
        nullptr);
    rt::Id title = corbelleLocalizedTitle(record);
    // A stored value of another kind (a number, say) is no title: the menu shows the default, as
    // the settings pane does.
    if (title && !rt::isKindOf(title, rt::getClass("NSString"))) return defaultText;
    if (title && rt::send<uint64_t>(title, rt::sel("length")) == 0) return defaultText;
    return title;
}

} // namespace corbelle
