// The device's model, chosen when it is made, as every process of the device sees it: the
// status, the home screen's screen, and the Settings app's panes resting below the bars, the
// root pane's header image 40 points under them.
#include "TempDevice.h"

#include "sim/device/DeviceLayout.h"

#include <gtest/gtest.h>

namespace devicetest {
namespace {

using nlohmann::json;

TEST(DeviceModels, EachModelIsWhatTheDevicesProcessesSee) {
    struct Case {
        const char* flag; // none: the default
        const char* identifier;
        json points;
        double scale;
        const char* idiom;
        bool homeButton;
        double restingOffset;
        bool boot;
    };
    const Case cases[] = {
        {nullptr, "iphone-12", {390, 844}, 3, "phone", false, -91, true},
        {"iphone-8", "iphone-8", {375, 667}, 2, "phone", true, -64, true},
        {"ipad", "ipad", {810, 1080}, 2, "pad", true, -74, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        TempDevice device;
        ASSERT_TRUE(device.create(c.flag ? std::vector<std::string>{"--model", c.flag} : std::vector<std::string>{}));
        const json model = device.json({"status"})["model"];
        EXPECT_EQ(model["identifier"], c.identifier);
        EXPECT_EQ(model["points"], c.points);
        EXPECT_EQ(model["scale"], c.scale);
        EXPECT_EQ(model["pixels"], (json{c.points[0].get<double>() * c.scale, c.points[1].get<double>() * c.scale}));
        EXPECT_EQ(model["idiom"], c.idiom);
        EXPECT_EQ(model["homeButton"], c.homeButton);
        if (!c.boot) continue;

        ASSERT_TRUE(device.boot());
        EXPECT_EQ(device.json({"status"})["model"], model);
        EXPECT_EQ(device.json({"screen"})["model"], model) << "the home screen reads the same model";
        const json pane = device.json({"settings", "open"});
        EXPECT_EQ(pane["contentOffset"], c.restingOffset) << pane.dump();
        // At rest the header image stands 40 points under the real bars, 120 high, on every model.
        EXPECT_EQ(pane["headerImageFrame"], (json{10, 40, c.points[0].get<double>() - 20, 120})) << pane.dump();
    }
}

TEST(DeviceModels, AnUnknownModelMakesNoDevice) {
    TempDevice device;
    CommandResult r = device.run({"create", "--model", "iphone-3g"});
    // Status 1 and the list of known models; the check below makes sure that no device was begun.
    EXPECT_EQ(r.status, 1) << r.describe();
    EXPECT_NE(r.err.find("unknown model \"iphone-3g\" (iphone-8, iphone-12, ipad)"), std::string::npos) << r.err;
    EXPECT_FALSE(sim::DeviceLayout(device.root()).exists());
}

} // namespace
} // namespace devicetest
