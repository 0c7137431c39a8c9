// `simdevice heap`: the live instances of every class of a device's process, as the runtime
// counts them, so a road can be shown to leave nothing alive behind.
#include "SimDeviceRunner.h"
#include "TempDevice.h"

#include "sim/device/DeviceLayout.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

namespace devicetest {
namespace {

using nlohmann::json;

TEST(Heap, CountsEveryClassOfAProcessAndFollowsWhatLives) {
    TempDevice device;
    ASSERT_TRUE(device.create());
    ASSERT_TRUE(device.boot());
    auto heap = [&] { return device.json({"heap", "SpringBoard"})["classes"]; };

    json before = heap();
    ASSERT_TRUE(before.is_object()) << before.dump();
    for (const char* cls : {"NSObject", "UIAlertController", "UIWindow", "SBIconView", "SBRootFolder"})
        ASSERT_TRUE(before.contains(cls) && before[cls].is_number_integer()) << cls << " in " << before.dump();
    EXPECT_EQ(before["SBRootFolder"], 1) << "the home screen's one root folder";
    EXPECT_EQ(before["UIAlertController"], 0);

    // An open menu holds its icon view; a closed one lets it go.
    ASSERT_EQ(device.run({"long-press", "com.apple.Maps"}).status, 0);
    EXPECT_EQ(heap()["SBIconView"], before["SBIconView"].get<int64_t>() + 1);
    ASSERT_EQ(device.run({"tap-menu", "Edit Home Screen"}).status, 0);
    EXPECT_EQ(heap()["SBIconView"], before["SBIconView"]);

    json backboardd = device.json({"heap", "backboardd"})["classes"];
    EXPECT_TRUE(backboardd.contains("NSObject")) << backboardd.dump();

    struct Case {
        std::vector<std::string> args;
        int status;
        std::string says;
    };
    for (const Case& c : {Case{{"heap"}, 2, "usage: simdevice heap <process>"},
                          Case{{"heap", "../SpringBoard"}, 2, "no such process"},
                          Case{{"heap", "Preferences"}, 1, "Preferences is not running"}}) {
        CommandResult r = device.run(c.args);
        EXPECT_EQ(r.status, c.status) << r.describe();
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }

    // A Preferences killed leaves its socket behind; nothing listens there, and that is what is said.
    ASSERT_EQ(device.run({"settings", "open"}).status, 0);
    const pid_t settings = device.pidOf("Preferences");
    ASSERT_GT(settings, 0);
    ASSERT_EQ(::kill(settings, SIGKILL), 0);
    for (int i = 0; i < 500 && ::kill(settings, 0) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(std::filesystem::exists(sim::DeviceLayout(device.root()).socketFile("Preferences")));
    CommandResult stale = device.run({"heap", "Preferences"});
    EXPECT_EQ(stale.status, 1);
    EXPECT_NE(stale.err.find("Preferences is not running"), std::string::npos) << stale.err;
    EXPECT_EQ(stale.err.find("refused"), std::string::npos) << stale.err;
}

} // namespace
} // namespace devicetest
