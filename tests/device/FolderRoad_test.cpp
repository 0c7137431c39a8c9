// The whole road on a device: long-press, the entry, the sheet, a choice or a typed name, the app
// moved and the layout saved, on both sides of 14.0, and the layout surviving a restart.
#include "TempDevice.h"

#include "sim/screenjson/ScreenJson.h"
#include "springboard/testing/LayoutWalker.h"

#include <gtest/gtest.h>

#include <utility>

using devicetest::TempDevice;
using springboard::test::LayoutWalker;
using nlohmann::json;

namespace {

std::string where(const json& screen, const std::string& bundleId) {
    return LayoutWalker::where(sim::ScreenJson::layoutFrom(screen), bundleId);
}
size_t folderSize(const json& screen, const std::string& name) {
    return LayoutWalker::appsIn(sim::ScreenJson::layoutFrom(screen), name).size();
}

std::vector<std::string> buttons(const json& alert) {
    std::vector<std::string> out;
    for (const auto& b : alert["buttons"]) out.push_back(b.value("title", ""));
    return out;
}

class Road {
public:
    explicit Road(const TempDevice& d) : device(d) {}
    // Long-press the app and choose the entry: the sheet is then the top-most alert.
    json openSheet(const std::string& bundleId) {
        EXPECT_EQ(device.run({"long-press", bundleId}).status, 0);
        EXPECT_EQ(device.run({"tap-menu", "Corbelle"}).status, 0);
        json alerts = device.json({"screen"})["alerts"];
        EXPECT_EQ(alerts.size(), 1u);
        return alerts.empty() ? json() : alerts.back();
    }
    void press(const std::string& title) {
        auto r = device.run({"press", title});
        EXPECT_EQ(r.status, 0) << r.describe();
    }
    void type(const std::string& text) {
        auto r = device.run({"type", text});
        EXPECT_EQ(r.status, 0) << r.describe();
    }
    json screen() { return device.json({"screen"}); }
    const TempDevice& device;
};

TEST(FolderRoadOnDevice, EveryMoveOnBothSidesOf14AndTheLayoutSurvivesARestart) {
    // 14.0 exactly, the first release of the newer operations, ran on the iPhone 8 (and the iPad),
    // never on the iPhone 12.
    for (auto [version, model] : {std::pair{"13.7", "iphone-8"}, std::pair{"14.0", "iphone-8"}, std::pair{"14.4.1", "iphone-12"}}) {
        SCOPED_TRACE(version);
        TempDevice device;
        ASSERT_TRUE(device.create({"--system-version", version, "--model", model}));
        ASSERT_TRUE(device.boot());
        Road road(device);
        ASSERT_EQ(where(road.screen(), "com.apple.Maps"), "page 1");

        // The sheet: the special entry, the folders in order, "Cancel" last and set apart.
        json sheet = road.openSheet("com.apple.Maps");
        EXPECT_EQ(sheet["title"], "Add Maps to folder...");
        EXPECT_EQ(sheet["style"], "actionSheet");
        std::vector<std::string> titles = buttons(sheet);
        ASSERT_GE(titles.size(), 3u);
        EXPECT_EQ(titles.front(), "➕ New folder");
        EXPECT_EQ(titles.back(), "Cancel");
        EXPECT_EQ(sheet["buttons"].back()["style"], "cancel");
        EXPECT_GT(sheet["windowLevel"].get<double>(), 2000.0);

        // Cancel changes nothing and leaves no overlay.
        json before = road.screen();
        road.press("Cancel");
        json after = road.screen();
        EXPECT_TRUE(after["alerts"].empty());
        EXPECT_EQ(after["pages"], before["pages"]);

        // Into a folder.
        road.openSheet("com.apple.Maps");
        road.press("Utilities");
        EXPECT_EQ(where(road.screen(), "com.apple.Maps"), "folder Utilities");

        // A new folder with a typed name; the prompt's Cancel makes none.
        road.openSheet("com.apple.camera");
        road.press("➕ New folder");
        json prompt = road.screen()["alerts"].back();
        EXPECT_EQ(prompt["message"], "New folder name");
        EXPECT_EQ(prompt["textFields"][0]["placeholder"], "Folder name…");
        EXPECT_EQ(buttons(prompt), (std::vector<std::string>{"OK", "Cancel"}));
        road.press("Cancel");
        EXPECT_EQ(where(road.screen(), "com.apple.camera"), "page 1");
        road.openSheet("com.apple.camera");
        road.press("➕ New folder");
        road.type("Games");
        road.press("OK");
        json screen = road.screen();
        EXPECT_EQ(where(screen, "com.apple.camera"), "folder Games");
        EXPECT_EQ(folderSize(screen, "Games"), 1u) << "a folder made for one app stays a folder";
        EXPECT_TRUE(screen["alerts"].empty());

        // Out of a folder: the sheet offers removal instead of a new folder.
        json inside = road.openSheet("com.apple.camera");
        EXPECT_EQ(buttons(inside).front(), "➖ Remove from folder");
        road.press("➖ Remove from folder");
        screen = road.screen();
        EXPECT_EQ(where(screen, "com.apple.camera").rfind("page ", 0), 0u) << where(screen, "com.apple.camera");
        EXPECT_EQ(folderSize(screen, "Games"), 0u) << "the emptied folder is gone";

        // To a page, once the settings offer it.
        ASSERT_EQ(device.run({"defaults", "write", "com.velmaro.corbelle", "showMoveToPageEntry", "-bool", "true"}).status, 0);
        json offered = road.openSheet("com.apple.mobilenotes");
        titles = buttons(offered);
        ASSERT_GE(titles.size(), 2u);
        EXPECT_EQ(titles[titles.size() - 2], "🔢 Move to page number");
        road.press("🔢 Move to page number");
        EXPECT_EQ(road.screen()["alerts"].back()["textFields"][0]["keyboardType"], 4);
        road.type("2");
        road.press("OK");
        EXPECT_EQ(where(road.screen(), "com.apple.mobilenotes"), "page 2");

        // A restarted home screen shows the saved layout.
        json saved = road.screen();
        ASSERT_EQ(device.run({"respring"}).status, 0);
        json restarted = road.screen();
        EXPECT_EQ(restarted["pages"], saved["pages"]);
        EXPECT_EQ(restarted["dock"], saved["dock"]);
        EXPECT_EQ(where(restarted, "com.apple.Maps"), "folder Utilities");
    }
}

TEST(FolderRoadOnDevice, DriverErrorsAreOneLineAndNonZero) {
    TempDevice device;
    ASSERT_TRUE(device.create());
    ASSERT_TRUE(device.boot());
    for (std::vector<std::string> args : {std::vector<std::string>{"press", "OK"}, {"type", "x"}}) {
        auto r = device.run(args);
        EXPECT_NE(r.status, 0) << args[0];
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    Road road(device);
    road.openSheet("com.apple.Maps");
    auto r = device.run({"press", "No Such Folder"});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("No Such Folder"), std::string::npos) << r.err;
    r = device.run({"type", "x"});
    EXPECT_NE(r.status, 0) << "an action sheet has no text field";
}

} // namespace
