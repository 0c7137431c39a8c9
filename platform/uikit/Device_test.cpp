/*
 * Checks the version and model answers by rewriting the files of a temporary device root and
 * asking again within the same process. Most questions go through messages to the registered
 * classes, so the registration is tested along with the C++ code. The device object and its caches
 * outlive each test, so a test sees its own files only because the root's path or the file's stamp
 * has changed. Version comparison needs no device and is called directly.
 */
#include "Constants.h"
#include "Device.h"
#include "DeviceModel.h"
#include "NavigationController.h"
#include "Screen.h"

#include "foundation/Dictionary.h"
#include "foundation/String.h"
#include "foundation/testing/TemporaryDeviceRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace ui;
namespace fs = std::filesystem;

namespace {

class DeviceVersion : public ::testing::Test {
protected:
    // The stream in write() does not create missing directories, so they must exist first. A
    // failed assertion here keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(device_.makeDirectories("/System/Library/CoreServices")); }
    void write(const std::string& bytes) {
        // The stream is a temporary, closed at the end of this statement, so no later flush can
        // replace the modification time set below.
        std::ofstream(root_ / "System/Library/CoreServices/SystemVersion.plist", std::ios::binary | std::ios::trunc)
            << bytes;
        // Distinct modification time per rewrite, whatever the file system's granularity.
        static int tick = 0;
        fs::last_write_time(root_ / "System/Library/CoreServices/SystemVersion.plist",
                            fs::file_time_type::clock::now() + std::chrono::seconds(++tick));
    }
    // Wraps the body in a top-level dictionary; a case that needs another kind of root spells out
    // its whole file.
    static std::string plist(const std::string& body) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body + "</dict></plist>";
    }
    std::string version() { return ns::text(objc::send<Id>(objc::send<Id>(objc::getClass("UIDevice"), "currentDevice"), "systemVersion")); }
    ns::test::TemporaryDeviceRoot device_{"uikit-device"};
    // Declared after device_, because members are initialised in order and this one reads the root
    // from it.
    fs::path root_ = device_.root();
};

TEST_F(DeviceVersion, ReadsTheDeviceFileAndFollowsItsChanges) {
    write(plist("<key>ProductVersion</key><string>13.7</string><key>ProductName</key><string>iPhone OS</string>"));
    EXPECT_EQ(version(), "13.7");
    // Same path, new content: only the changed stamp makes the cache read the file again.
    write(plist("<key>ProductVersion</key><string>14.2</string>"));
    EXPECT_EQ(version(), "14.2");
}

TEST_F(DeviceVersion, FallsBackToTheDefaultOnBadFiles) {
    // Must precede the first write, while there is still no file.
    EXPECT_EQ(version(), "14.4.1") << "absent";
    // The cases stop at different checks. The array is no dictionary; the integer, the empty
    // string and the missing key get past that check and fail on ProductVersion itself.
    for (std::string bad : {std::string("not a plist"), std::string(),
                            plist("<key>ProductVersion</key><integer>14</integer>"),
                            plist("<key>ProductVersion</key><string></string>"),
                            plist("<key>Other</key><string>1.0</string>"),
                            std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>13.7</string></array></plist>")}) {
        write(bad);
        EXPECT_EQ(version(), "14.4.1") << bad;
    }
}

TEST(DeviceVersions, CompareNumerically) {
    struct Case { const char* a; const char* b; int sign; };
    // "14.10" against "14.9" compares 10 with 9 as numbers, where a comparison of text would put
    // "14.9" higher. The empty string and "0" both reduce to an empty list and so are equal.
    for (Case c : {Case{"13.7", "14.0", -1}, Case{"14.0", "14", 0}, Case{"14.0.1", "14.0", 1}, Case{"14.10", "14.9", 1},
                   Case{"14.4.1", "14.4.1", 0}, Case{"", "0", 0}, Case{"x.3", "0.3", 0}, Case{"9", "10", -1}}) {
        int r = Device::compareVersions(c.a, c.b);
        // Reduces the result to -1, 0 or 1, since only its sign is promised.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

// The device's model decides what UIDevice and UIScreen answer and where a pushed pane rests.
class DeviceModels : public ::testing::Test {
protected:
    void describe(const std::string& model) {
        // A failed assertion leaves only this helper; the calling test is marked as failed but
        // goes on.
        ASSERT_TRUE(device_.writePropertyList(DeviceModel::descriptionFile, ns::dictionary({{"Model", ns::str(model)}})));
        // Distinct modification time per rewrite, whatever the file system's granularity.
        static int tick = 0;
        fs::last_write_time(device_.path(DeviceModel::descriptionFile), fs::file_time_type::clock::now() + std::chrono::seconds(++tick));
    }
    ns::test::TemporaryDeviceRoot device_{"uikit-model"};
};

TEST_F(DeviceModels, FollowTheDevicesDescription) {
    struct Case {
        const char* model; // written to the description; none: no file
        const char* uiModel;
        int64_t idiom;
        CGRect bounds;
        double scale;
        double restingOffset;
    };
    // The case without a file must come first, as nothing removes the description once it is
    // written. iphone-8 comes up twice, to show that a model seen before is picked up again. Each
    // resting offset is minus the sum of the two bars, for the ipad -(24 + 50) = -74.
    const Case cases[] = {
        {nullptr, "iPhone", UIUserInterfaceIdiomPhone, CGRectMake(0, 0, 390, 844), 3, -91},
        {"iphone-8", "iPhone", UIUserInterfaceIdiomPhone, CGRectMake(0, 0, 375, 667), 2, -64},
        {"ipad", "iPad", UIUserInterfaceIdiomPad, CGRectMake(0, 0, 810, 1080), 2, -74},
        {"iphone-12", "iPhone", UIUserInterfaceIdiomPhone, CGRectMake(0, 0, 390, 844), 3, -91},
        {"iphone-8", "iPhone", UIUserInterfaceIdiomPhone, CGRectMake(0, 0, 375, 667), 2, -64},
        {"nokia-3310", "iPhone", UIUserInterfaceIdiomPhone, CGRectMake(0, 0, 390, 844), 3, -91}, // unknown: the default
    };
    for (const Case& c : cases) {
        // Names the model in each failure message, since all cases share the checks below.
        SCOPED_TRACE(c.model ? c.model : "no description");
        if (c.model) describe(c.model);
        Id device = objc::send<Id>(objc::getClass("UIDevice"), "currentDevice");
        Id screen = objc::send<Id>(objc::getClass("UIScreen"), "mainScreen");
        EXPECT_EQ(ns::text(objc::send<Id>(device, "model")), c.uiModel);
        EXPECT_EQ(objc::send<int64_t>(device, "userInterfaceIdiom"), c.idiom);
        EXPECT_EQ(objc::send<CGRect>(screen, "bounds"), c.bounds);
        EXPECT_EQ(objc::send<double>(screen, "scale"), c.scale);
        EXPECT_EQ(objc::send<double>(screen, "nativeScale"), c.scale);
        EXPECT_EQ(NavigationController::restingContentOffset(), c.restingOffset);
    }
}

} // namespace
