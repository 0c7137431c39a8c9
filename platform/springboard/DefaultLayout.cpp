/*
 * Composes the home-screen layout of a new device as nested dictionaries and arrays, ready to be
 * used as property-list contents. Pages, dock and folders name apps by bundle identifier only.
 * Between them they place the 32 apps of AppCatalog::stockApps once each as icons, so an app added
 * there needs a place here too.
 */
#include "DefaultLayout.h"

#include "foundation/Array.h"
#include "foundation/Dictionary.h"
#include "foundation/String.h"
#include "uikit/Device.h"

#include <initializer_list>

namespace springboard {

namespace {
using objc::Id;

Id apps(std::initializer_list<const char*> ids) {
    auto a = ns::mutableArray();
    for (const char* id : ids) a->add(ns::str(id));
    return a;
}

// A folder nests its icons one level deeper, as a list of pages. "Utilities" gets a single page
// holding its three identifiers.
Id folder(const char* name, std::initializer_list<const char*> ids) {
    return ns::dictionary(
        {{"listType", ns::str("folder")}, {"displayName", ns::str(name)}, {"iconLists", ns::array({apps(ids)})}});
}
} // namespace

bool DefaultLayout::isModern(const std::string& systemVersion) {
    // The comparison includes the boundary: "14.0" counts as modern, "13.7" does not.
    return ui::Device::compareVersions(systemVersion, "14.0") >= 0;
}

Id DefaultLayout::plist(const std::string& systemVersion, bool widgetsAmongIcons) {
    auto page1 = ns::mutableArray();
    // Both conditions must hold. The widget goes in first, giving page 1 17 entries instead of 16,
    // and the Weather app keeps its own icon.
    if (isModern(systemVersion) && widgetsAmongIcons)
        page1->add(ns::dictionary({{"elementType", ns::str("widget")},
                                   {"gridSize", ns::str("small")},
                                   {"widgetIdentifier", ns::str("com.apple.weather.widget")},
                                   {"containerBundleIdentifier", ns::str("com.apple.weather")}}));
    for (const char* id : {"com.apple.Maps", "com.apple.mobileslideshow", "com.apple.camera", "com.apple.mobiletimer",
                           "com.apple.mobilenotes", "com.apple.mobilecal", "com.apple.weather", "com.apple.reminders",
                           "com.apple.AppStore", "com.apple.Preferences", "com.apple.Music", "com.apple.podcasts",
                           "com.apple.stocks", "com.apple.Health", "com.apple.findmy"})
        page1->add(ns::str(id));
    page1->add(folder("Utilities", {"com.apple.calculator", "com.apple.compass", "com.apple.VoiceMemos"}));

    auto page2 = ns::mutableArray();
    page2->add(folder("Productivity", {"com.apple.DocumentsApp", "com.apple.MobileAddressBook", "com.apple.tips"}));
    page2->add(folder("Entertainment", {"com.apple.tv", "com.apple.iBooks", "com.apple.MobileStore"}));
    for (const char* id : {"com.apple.facetime", "com.apple.Home", "com.apple.Passbook", "com.apple.Bridge"})
        page2->add(ns::str(id));

    return ns::dictionary(
        {{"buttonBar", apps({"com.apple.mobilephone", "com.apple.mobilesafari", "com.apple.MobileSMS",
                             "com.apple.mobilemail"})},
         {"iconLists", ns::array({page1, page2})}});
}

} // namespace springboard
