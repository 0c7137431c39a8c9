#include "CorbelleManager.h"

#include "foundation/String.h"

#include <mutex>

namespace corbelle {

namespace {
objc::Id sharedInstanceMethod(objc::Object*, objc::Sel) { return objc::Id(CorbelleManager::sharedInstance()); }
objc::Id titleMethod(objc::Object* self, objc::Sel) {
    return static_cast<CorbelleManager*>(self)->getCorbelleLocalizedText();
}
} // namespace

void registerCorbelleManagerClass() {
    static std::once_flag once;
    std::call_once(once, [] {
        objc::define<CorbelleManager>("CorbelleManager", "NSObject")
            .classMethod("sharedInstance", &sharedInstanceMethod)
            .method("getCorbelleLocalizedText", &titleMethod);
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
    if (ns::equals(corbelleLocalizedTitle, "")) return ns::str(defaultTitle);
    return corbelleLocalizedTitle;
}

} // namespace corbelle
