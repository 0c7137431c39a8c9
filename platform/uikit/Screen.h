#pragma once
// UIScreen: the device's one screen, as large as its model's (see DeviceModel: 390 by 844 points
// at scale 3 by default). Registered as "UIScreen" with +mainScreen, bounds, scale, nativeScale.
//
// For drivers (tests, the device's screen command) it also describes what is shown.
#include "Geometry.h"

#include "objc/objc.h"

#include <nlohmann/json.hpp>

namespace ui {

using objc::Ref;

class Screen : public objc::Object {
public:
    static Ref<Screen> main();
    CGRect bounds() const;
    double scale() const;

    // Every alert presented in a visible window, bottom to top (by window level, then by order
    // in their presentation chains): each {"title","message","style":"alert"|"actionSheet",
    // "buttons":[{"title","style":"default"|"cancel"|"destructive"}],
    // "textFields":[{"text","placeholder","keyboardType","autocapitalizationType"}],"windowLevel",
    // "anchor":[x,y,width,height]}; an absent title, message or placeholder is null, and so is the
    // anchor unless the alert is a popover whose place is known (where it points, in screen
    // points). Main thread only.
    static nlohmann::json describeAlerts();
};

} // namespace ui
