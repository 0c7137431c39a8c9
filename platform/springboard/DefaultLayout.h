#pragma once
// The layout of a new device, as IconState.plist contents: the stock apps over two pages, the
// dock (Phone, Safari, Messages, Mail) and three folders ("Utilities", "Productivity",
// "Entertainment"); where widgets stand among the icons (the phones from 14.0), a small Weather
// widget opens page 1.
#include "objc/objc.h"

#include <string>

namespace springboard {

class DefaultLayout {
public:
    static objc::Id plist(const std::string& systemVersion, bool widgetsAmongIcons);
    // Whether a system version has home-screen widgets and the newer icon operations (14.0 on).
    static bool isModern(const std::string& systemVersion);
};

} // namespace springboard
