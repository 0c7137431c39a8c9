#include "BundleHelper.h"

#include "foundation/String.h"
#include "uikit/Constants.h"

#include <mutex>

namespace corbelle {

using objc::getClass;
using objc::Object;
using objc::Sel;
using objc::send;

Id BundleHelper::getBundle() {
    return send<Id>(send<Id>(getClass("NSBundle"), "alloc"), "initWithPath:", Id(ns::str(bundlePath)));
}

Id BundleHelper::getImageWithName(Id name) {
    // None carries through every step to the result: a message to none yields none, and the
    // platform gives no image for a none path.
    Id bundle = getBundle();
    Id path = send<Id>(bundle, "pathForResource:ofType:", name, Id(ns::str(imageType)));
    Id image = send<Id>(getClass("UIImage"), "imageWithContentsOfFile:", path);
    return send<Id>(image, "imageWithRenderingMode:", ui::UIImageRenderingModeAlwaysTemplate);
}

Id BundleHelper::getLocalizedStringFor(Id key) {
    return send<Id>(getBundle(), "localizedStringForKey:value:table:", key, key, Id());
}

void registerBundleHelperClass() {
    static std::once_flag once;
    std::call_once(once, [] {
        objc::defineWithoutInstances("BundleHelper", "NSObject")
            .classMethod<&BundleHelper::getBundle>("getBundle")
            .classMethod<&BundleHelper::getImageWithName>("getImageWithName:")
            .classMethod<&BundleHelper::getLocalizedStringFor>("getLocalizedStringFor:");
    });
}

} // namespace corbelle
