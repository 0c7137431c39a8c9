#pragma once
// The library's resource bundle: images and strings from the directory installed at
// bundlePath. Class-level operations only; nothing is kept between calls: every call asks the
// platform for the bundle anew and holds no reference to it afterwards.
//
// Registered with the runtime as "BundleHelper" (an NSObject without instances) under the
// selectors named beside each operation; the C++ functions below are the same operations.
#include "objc/objc.h"

namespace corbelle {

using objc::Id;

class BundleHelper {
public:
    static constexpr const char* bundlePath = "/Library/Application Support/CorbelleBundle.bundle";
    static constexpr const char* imageType = "png";

    // +getBundle — the bundle at bundlePath, or none when that is not a readable directory.
    static Id getBundle();
    // +getImageWithName: — the bundle's resource name.png as an always-template image; none when
    // the bundle, the resource or a readable image is missing.
    static Id getImageWithName(Id name);
    // +getLocalizedStringFor: — the entry for key in the bundle's default strings table, the key
    // itself when there is none; none when the bundle is missing.
    static Id getLocalizedStringFor(Id key);
};

// Registers "BundleHelper" with the runtime; idempotent, thread-safe.
void registerBundleHelperClass();

} // namespace corbelle
