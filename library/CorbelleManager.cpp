#include "CorbelleManager.h"

#include "foundation/String.h"

#include <mutex>

namespace corbelle {

namespace {
objc::Id sharedInstanceMethod() { return objc::Id(CorbelleManager::sharedInstance()); }
} // namespace

void registerCorbelleManagerClass() {
    static std::once_flag once;
    std::call_once(once, [] {
        objc::define<CorbelleManager>("CorbelleManager", "NSObject")
            .classMethod<&sharedInstanceMethod>("sharedInstance")
            .method<&CorbelleManager::getCorbelleLocalizedText>("getCorbelleLocalizedText");
    });
}

CorbelleManager* CorbelleManager::sharedInstance() {
    static std::once_flag once;
    static CorbelleManager* shared = nullptr;
    std::call_once(once, [] {
        registerCorbelleManagerClass();
        // The class's plain creation operation; the record is kept (never released) for the process.
        objc::Id made = objc::send<objc::Id>(objc::getClass("CorbelleManager"), "new");
        shared = static_cast<CorbelleManager*>(made.leak());
    });
    return shared;
}

objc::Id CorbelleManager::getCorbelleLocalizedText() const {
    // A stored value of another kind (a number, say) is no title: the menu shows the default, as
    // the settings pane does.
    if (corbelleLocalizedTitle && !objc::isKindOf(corbelleLocalizedTitle, "NSString")) return ns::str(defaultTitle);
    if (ns::equals(corbelleLocalizedTitle, "")) return ns::str(defaultTitle);
    return corbelleLocalizedTitle;
}

} // namespace corbelle
