#pragma once
// UIScreen: the device's one screen, as large as its model's (see DeviceModel: 390 by 844 points
// at scale 3 by default). Registered as "UIScreen" with +mainScreen, bounds, scale, nativeScale.
//
// For drivers (tests, the device's screen command) it also describes what is shown.
#include "AlertSnapshot.h"
#include "Geometry.h"

#include "objc/objc.h"

#include <vector>

namespace ui {

using objc::Ref;

class Screen : public objc::Object {
public:
    static void registerClass();
    static Ref<Screen> main();
    CGRect bounds() const;
    double scale() const;

    // Every alert presented in a visible window, bottom to top (by window level, then by order
    // in their presentation chains). Main thread only.
    static std::vector<AlertSnapshot> alertSnapshots();
};

} // namespace ui
