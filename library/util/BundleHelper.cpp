#include "BundleHelper.h"

namespace corbelle {

using rt::Id;
using rt::sel;
using rt::send;

namespace {
Id getBundleMethod(Id, rt::Sel) { return BundleHelper::getBundle(); }
Id getImageWithNameMethod(Id, rt::Sel, Id name) { return BundleHelper::getImageWithName(name); }
Id getLocalizedStringForMethod(Id, rt::Sel, Id key) { return BundleHelper::getLocalizedStringFor(key); }

void registerClass(void*) {
    rt::Class cls = rt::allocateClassPair(rt::getClass("NSObject"), "BundleHelper");
    if (!cls) return; // the name is taken: the C++ operations still serve
    rt::Class meta = rt::metaClassOf(cls);
    rt::addMethod<&getBundleMethod>(meta, sel("getBundle"), "@@:");
    rt::addMethod<&getImageWithNameMethod>(meta, sel("getImageWithName:"), "@@:@");
    rt::addMethod<&getLocalizedStringForMethod>(meta, sel("getLocalizedStringFor:"), "@@:@");
    rt::registerClassPair(cls);
}
} // namespace

Id BundleHelper::getBundle() {
    Id made = send<Id>(rt::getClass("NSBundle"), sel("alloc"));
    return rt::autorelease(send<Id, Id>(made, sel("initWithPath:"), rt::string(bundlePath)));
}

Id BundleHelper::getImageWithName(Id name) {
    // None carries through every step to the result: a message to none yields none, and the
    // platform gives no image for a none path.
    Id path = send<Id, Id, Id>(getBundle(), sel("pathForResource:ofType:"), name, rt::string(imageType));
    Id image = send<Id, Id>(rt::getClass("UIImage"), sel("imageWithContentsOfFile:"), path);
    return send<Id, int64_t>(image, sel("imageWithRenderingMode:"), alwaysTemplateRenderingMode);
}

Id BundleHelper::getLocalizedStringFor(Id key) {
    return send<Id, Id, Id, Id>(getBundle(), sel("localizedStringForKey:value:table:"), key, key, nullptr);
}

void registerBundleHelperClass() {
    static intptr_t once = 0;
    rt::dispatchOnce(&once, &registerClass, nullptr);
}

} // namespace corbelle
