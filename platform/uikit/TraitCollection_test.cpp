/*
 * Writes different appearance settings to a temporary device root and checks the style that views
 * and view controllers then report. The questions go by message through the runtime, so the class
 * registration is tested along with the reading of the file.
 */
#include "TraitCollection.h"

#include "foundation/Dictionary.h"
#include "foundation/Locale.h"
#include "foundation/Number.h"
#include "foundation/String.h"
#include "foundation/testing/TemporaryDeviceRoot.h"

#include <gtest/gtest.h>

using namespace ui;
using objc::send;

namespace {

// The style a view and a view controller report, asked as a pane asks: by message.
int64_t styleOf(const char* className) {
    Id object = send<Id>(send<Id>(objc::getClass(className), "alloc"), "init");
    Id traits = send<Id>(object, "traitCollection");
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_TRUE(objc::isKindOf(traits, "UITraitCollection")) << className;
    return send<int64_t>(traits, "userInterfaceStyle");
}

TEST(TraitCollection, ViewsAndControllersReportTheDeviceAppearance) {
    ns::test::TemporaryDeviceRoot device("uikit-traits");
    struct Case {
        const char* what;
        Id value; // AppleInterfaceStyle, none: absent
        int64_t style;
    };
    // The number 2 equals UIUserInterfaceStyleDark but must still give light, as only the exact
    // string "Dark" counts.
    const Case cases[] = {
        {"no setting", Id(), UIUserInterfaceStyleLight},
        {"Dark", ns::str("Dark"), UIUserInterfaceStyleDark},
        {"Light (not a value the platform writes)", ns::str("Light"), UIUserInterfaceStyleLight},
        {"dark in lower case", ns::str("dark"), UIUserInterfaceStyleLight},
        {"a number", ns::integer(2), UIUserInterfaceStyleLight},
    };
    // Has to come before the loop, whose first pass creates the file.
    EXPECT_EQ(styleOf("UIView"), UIUserInterfaceStyleLight) << "no preferences file at all";
    for (const Case& c : cases) {
        // The locale entry keeps the dictionary filled when the style is absent, so a missing key
        // is tested apart from a missing file.
        ns::Dictionary::Map prefs{{"AppleLocale", ns::str("en_US")}};
        if (c.value) prefs[TraitCollection::appearanceKey] = c.value;
        ASSERT_TRUE(device.writePropertyList(ns::Locale::globalPreferencesPath, Id(ns::dictionary(prefs))));
        // Each write is seen by the next question: nothing is cached.
        EXPECT_EQ(styleOf("UIView"), c.style) << c.what;
        EXPECT_EQ(styleOf("UIViewController"), c.style) << c.what;
    }
}

} // namespace
