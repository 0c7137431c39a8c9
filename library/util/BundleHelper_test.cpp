// The resource bundle's images and strings.
#include "ResourceFixture.h"

#include "foundation/String.h"
#include "uikit/Constants.h"
#include "uikit/Image.h"
#include "util/BundleHelper.h"
#include "rt/Bridge.h"

#include <gtest/gtest.h>

using namespace corbelle;
using corbelle::testing::ResourceDevice;
using objc::Id;
using objc::send;

namespace {

const std::string bundle = ResourceDevice::bundleDirectory;

TEST(BundleHelper, TheInstalledIconIsASixtyPixelTemplateWithTransparency) {
    ResourceDevice device;
    device.installBundle();
    registerBundleHelperClass();
    // Goes through the runtime by class name and selector, which is why the class is registered
    // first; this checks the registration along with the image.
    Id image = send<Id>(objc::getClass("BundleHelper"), "getImageWithName:", Id(ns::str("corbelleIcon")));
    auto icon = objc::cast<ui::Image>(image);
    ASSERT_TRUE(icon);
    EXPECT_EQ(send<int64_t>(image, "renderingMode"), ui::UIImageRenderingModeAlwaysTemplate);
    EXPECT_EQ(icon->pixelWidth(), 60u);
    EXPECT_EQ(icon->pixelHeight(), 60u);
    // Index 3 of a pixel is its alpha. The three points tell a real cut-out icon from a filled
    // square, which matters because a template image is drawn from its alpha alone.
    EXPECT_EQ(icon->pixel(0, 0)[3], 0) << "the corner is transparent";
    EXPECT_EQ(icon->pixel(10, 45)[3], 255) << "the folder's body is opaque";
    EXPECT_EQ(icon->pixel(30, 33)[3], 0) << "the plus is knocked out of the folder";
}

TEST(BundleHelper, MissingResourcesAndBundleGiveNone) {
    rt::AutoreleasePool pool;
    {
        ResourceDevice device;
        device.installBundle();
        for (Id name : {Id(ns::str("missing")), Id(ns::str("corbelleIcon.png")), Id(ns::str("../corbelleIcon")), Id()})
            EXPECT_FALSE(BundleHelper::getImageWithName(rt::standin::borrowed(name))) << (name ? name->description() : "(none)");
        EXPECT_TRUE(BundleHelper::getBundle());
    }
    ResourceDevice empty;
    EXPECT_FALSE(BundleHelper::getBundle());
    EXPECT_FALSE(BundleHelper::getImageWithName(rt::string("corbelleIcon")));
    EXPECT_FALSE(BundleHelper::getLocalizedStringFor(rt::string("Add")));
    empty.write("/Library/Application Support/CorbelleBundle.bundle", "a file, not a directory");
    EXPECT_FALSE(BundleHelper::getBundle());
}

TEST(BundleHelper, StringsFromTheDefaultTableInTheUsersLanguageOrTheKey) {
    rt::AutoreleasePool pool;
    ResourceDevice device;
    device.installBundle();
    device.write(bundle + "/en.lproj/Localizable.strings", "\"New folder\" = \"New folder\";");
    device.write(bundle + "/de.lproj/Localizable.strings", "/* German */\n\"New folder\" = \"Neuer Ordner\";");
    device.write(bundle + "/de.lproj/Other.strings", "\"Only here\" = \"Nur hier\";");
    EXPECT_EQ(std::string(rt::utf8(BundleHelper::getLocalizedStringFor(rt::string("New folder")))), "New folder");
    device.setLocale("de_DE", {"de"});
    EXPECT_EQ(std::string(rt::utf8(BundleHelper::getLocalizedStringFor(rt::string("New folder")))), "Neuer Ordner");
    EXPECT_EQ(std::string(rt::utf8(BundleHelper::getLocalizedStringFor(rt::string("Only here")))), "Only here");
    EXPECT_EQ(std::string(rt::utf8(BundleHelper::getLocalizedStringFor(rt::string("Unknown key")))), "Unknown key");
}

} // namespace
