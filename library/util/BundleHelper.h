#pragma once
// The library's resource bundle: images and strings from the directory installed at
// bundlePath. Class-level operations only; nothing is kept between calls: every call asks the
// platform for the bundle anew and holds no reference to it afterwards.
//
// Registered with the runtime as "BundleHelper" (an NSObject without instances) under the
// selectors named beside each operation; the C++ functions below are the same operations. Their
// results are unowned.
#include "rt/Runtime.h"

namespace corbelle {

class BundleHelper {
public:
    static constexpr const char* bundlePath = "/Library/Application Support/CorbelleBundle.bundle";
    static constexpr const char* imageType = "png";
    static constexpr int64_t alwaysTemplateRenderingMode = 2; // UIImageRenderingModeAlwaysTemplate

    // +getBundle — the bundle at bundlePath, or none when that is not a readable directory.
    static rt::Id getBundle();
    // +getImageWithName: — the bundle's resource name.png as an always-template image; none when
    // the bundle, the resource or a readable image is missing.
    static rt::Id getImageWithName(rt::Id name);
    // +getLocalizedStringFor: — the entry for key in the bundle's default strings table, the key
    // itself when there is none; none when the bundle is missing.
    static rt::Id getLocalizedStringFor(rt::Id key);
};

// Registers "BundleHelper" with the runtime; idempotent, thread-safe.
void registerBundleHelperClass();

} // namespace corbelle
