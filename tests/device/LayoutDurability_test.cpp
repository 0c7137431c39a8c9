// A home screen killed at any moment, also in the middle of saving its layout, leaves the old
// layout or the new one on disk, never a broken file, and the restarted home screen shows it.
#include "TempDevice.h"

#include "foundation/PropertyList.h"
#include "sim/screenjson/ScreenJson.h"
#include "springboard/testing/LayoutWalker.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

using devicetest::TempDevice;
using springboard::test::LayoutWalker;
using nlohmann::json;

namespace {

TEST(LayoutDurability, KilledWhileMovingTheLayoutFileIsAlwaysWhole) {
    TempDevice device;
    ASSERT_TRUE(device.create());
    ASSERT_TRUE(device.boot());
    const std::string layout = device.root() + "/var/mobile/Library/SpringBoard/IconState.plist";
    std::mt19937 random(20261218);
    // Apps moved back and forth between the pages and a folder; each move saves the layout.
    const std::vector<std::string> apps = {"com.apple.Maps", "com.apple.camera", "com.apple.mobilenotes"};
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        const std::string app = apps[round % apps.size()];
        pid_t home = device.pidOf("SpringBoard");
        ASSERT_GT(home, 0);
        // Kill the home screen a little after the choice is pressed: before, during or after the save.
        std::uniform_int_distribution<int> delayUs(0, 3000);
        ASSERT_EQ(device.run({"long-press", app}).status, 0);
        ASSERT_EQ(device.run({"tap-menu", "Corbelle"}).status, 0);
        json sheet = device.json({"screen"})["alerts"].back();
        std::string choice = sheet["buttons"][0]["title"] == "➖ Remove from folder" ? "➖ Remove from folder" : "Utilities";
        std::thread killer([home, us = delayUs(random)] {
            std::this_thread::sleep_for(std::chrono::microseconds(us));
            ::kill(home, SIGKILL); // a pid this test's device started, read from its own pid file
        });
        device.run({"press", choice}); // may fail: the home screen may die before it answers
        killer.join();

        // launchd brings a new home screen; it must read a whole layout.
        for (int i = 0; i < 100 && (device.pidOf("SpringBoard") == home || device.run({"screen"}).status != 0); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_NE(device.pidOf("SpringBoard"), home);
        auto read = ns::PropertyList::readFile(layout);
        EXPECT_TRUE(read.error.empty()) << read.error;
        EXPECT_FALSE(std::filesystem::exists(layout + ".corrupt")) << "the restarted home screen found a broken layout";
        json screen = device.json({"screen"});
        EXPECT_FALSE(screen["pages"].empty());
        // The app is where the old layout or the new one has it: in Utilities or on the pages, never lost.
        bool inFolder = false, onPages = false;
        for (const LayoutWalker::Item& item : LayoutWalker::items(sim::ScreenJson::layoutFrom(screen))) {
            if (item.icon.bundleId != app) continue;
            inFolder = inFolder || item.folder == "Utilities";
            onPages = onPages || (item.page > 0 && item.folder.empty());
        }
        EXPECT_TRUE(inFolder != onPages) << app << " must stand in exactly one place";
    }
}

} // namespace
