// The folder roads on a device as strict as a phone: digits typed on an Arabic phone, page
// numbers no host may see, a full page, wrong-typed settings read alike by the menu and the
// pane, the sheet on an iPad, and nothing of the overlays left alive afterwards.
#include "TempDevice.h"

#include "sim/screenjson/ScreenJson.h"
#include "springboard/testing/LayoutWalker.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

using devicetest::TempDevice;
using springboard::test::LayoutWalker;
using nlohmann::json;

namespace {

// Pressed by its exact text, so it must match the sheet's button character for character, emoji
// included. The tests that use it call offerMoveToPage() first.
const char* const moveToPage = "🔢 Move to page number";

// Drives the folder sheet the way a finger would, one simdevice command per step. It keeps only a
// reference, so the TempDevice has to outlive it.
class Road {
public:
    explicit Road(const TempDevice& d) : device(d) {}
    void run(const std::vector<std::string>& args) {
        // EXPECT, not ASSERT: a failed step is recorded and the remaining steps still run, so one
        // broken step can bring several failures after it. Read the first one.
        auto r = device.run(args);
        EXPECT_EQ(r.status, 0) << r.describe();
    }
    // The long-press brings up the icon's menu and tap-menu then picks the entry by its title, so
    // this relies on the default title "Corbelle" being in force.
    void openSheet(const std::string& bundleId) {
        run({"long-press", bundleId});
        run({"tap-menu", "Corbelle"});
    }
    // The page prompt answered with the text.
    void moveToPageTyping(const std::string& bundleId, const std::string& text) {
        openSheet(bundleId);
        run({"press", moveToPage});
        run({"type", text});
        run({"press", "OK"});
    }
    json screen() { return device.json({"screen"}); }
    // Takes a fresh snapshot on each call and answers in words, such as "page 2" or "folder
    // Games".
    std::string where(const std::string& bundleId) { return LayoutWalker::where(sim::ScreenJson::layoutFrom(screen()), bundleId); }
    const TempDevice& device;
};

// The live instances of SpringBoard's classes; a discarded value (and the test skipped by the
// caller) on a platform without `heap`.
std::optional<json> heap(const TempDevice& device) {
    // Uses run() because device.json() would report a non-zero exit as a test failure; here that
    // exit becomes nullopt and the caller decides.
    auto r = device.run({"heap", "SpringBoard"});
    if (r.status != 0) return std::nullopt;
    return json::parse(r.out, nullptr, false);
}

// ASSERT needs a void function and leaves only this helper, not the calling test. The callers
// write the setting after boot and restart nothing, so the running home screen has to pick it up.
void offerMoveToPage(const TempDevice& device) {
    auto r = device.run({"defaults", "write", "com.velmaro.corbelle", "showMoveToPageEntry", "-bool", "true"});
    ASSERT_EQ(r.status, 0) << r.describe();
}

TEST(StrictRoads, AnArabicPhoneTypesItsOwnDigitsAndNoBadPageReachesTheHost) {
    TempDevice device;
    ASSERT_TRUE(device.create({"--locale", "ar_SA"}));
    ASSERT_TRUE(device.boot());
    offerMoveToPage(device);
    Road road(device);
    // Fatal, because the moves below go from page 1 to 2 and back; from another starting page they
    // would prove nothing.
    ASSERT_EQ(road.where("com.apple.Maps"), "page 1");

    road.moveToPageTyping("com.apple.Maps", "\u0662"); // Arabic-Indic two
    EXPECT_EQ(road.where("com.apple.Maps"), "page 2");
    road.moveToPageTyping("com.apple.Maps", "\u06F1"); // Extended Arabic-Indic one
    EXPECT_EQ(road.where("com.apple.Maps"), "page 1");
    road.moveToPageTyping("com.apple.camera", "\u06F2"); // and two
    EXPECT_EQ(road.where("com.apple.camera"), "page 2");

    // A home screen that crashed and was started again would have another pid, so comparing pids
    // at the end catches a crash that the layout alone could hide.
    const pid_t home = device.pidOf("SpringBoard");
    // The whole page list is kept, so a mere change of order within a page would fail the
    // comparison too.
    const json before = road.screen()["pages"];
    // Two numbers below the first page, two texts without a number, and thirty digits, which
    // overflow a 64-bit integer (at most 20 digits).
    for (const char* typed : {"0", "-1", "", "abc", "123456789012345678901234567890"}) {
        SCOPED_TRACE(typed);
        road.moveToPageTyping("com.apple.Maps", typed);
        json now = road.screen();
        EXPECT_EQ(now["pages"], before) << "nothing moves";
        // The prompt has to be gone after a refused number as well, or it would block the
        // long-press of the next round.
        EXPECT_TRUE(now["alerts"].empty());
    }
    EXPECT_EQ(device.pidOf("SpringBoard"), home) << "the home screen never went down";
}

TEST(StrictRoads, OntoAFullPageTheAppLandsOnThatPageOnBothSidesOf14) {
    for (std::string version : {"13.7", "14.4.1"}) {
        SCOPED_TRACE(version);
        TempDevice device;
        // The model goes with the version: an iPhone 12 cannot run 13.7. Each round has its own
        // device, so no layout carries over.
        ASSERT_TRUE(device.create({"--system-version", version, "--model", version == "13.7" ? "iphone-8" : "iphone-12"}));
        {
            // Page 1: Maps and Camera; page 2: 24 apps, full.
            std::ofstream layout(device.root() + "/var/mobile/Library/SpringBoard/IconState.plist", std::ios::trunc);
            // Written between create and boot, so that the home screen starts from this layout.
            // The enclosing block closes the stream, and so flushes it, before boot() runs.
            layout << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                      "<key>buttonBar</key><array><string>com.apple.mobilephone</string></array>"
                      "<key>iconLists</key><array><array><string>com.apple.Maps</string><string>com.apple.camera</string></array><array>";
            for (int i = 1; i <= 24; ++i) layout << "<string>com.example.app" << i << "</string>";
            layout << "</array></array></dict></plist>\n";
            ASSERT_TRUE(layout.good());
        }
        ASSERT_TRUE(device.boot());
        offerMoveToPage(device);
        Road road(device);
        // Shows that the written layout was taken and that 24 icons fit on one page; the overflow
        // below depends on both.
        ASSERT_EQ(road.where("com.example.app24"), "page 2");

        // Maps makes 25 icons on a page of 24, so one has to leave: app24, the last, goes to a
        // page 3 that did not exist before.
        road.moveToPageTyping("com.apple.Maps", "2");
        EXPECT_EQ(road.where("com.apple.Maps"), "page 2");
        EXPECT_EQ(road.where("com.example.app24"), "page 3") << "the page's last icon moved on, not the app";
        // Camera keeps page 1 occupied once Maps has left, so the page numbers checked above do
        // not shift.
        EXPECT_EQ(road.where("com.apple.camera"), "page 1");
    }
}

TEST(StrictRoads, WrongTypedSettingsReadAlikeInTheMenuAndThePane) {
    TempDevice device;
    ASSERT_TRUE(device.create());
    ASSERT_TRUE(device.boot());
    // A string stands where a boolean belongs and a number where a string belongs. The first is
    // expected to read as false, the second to give way to the default title.
    for (const std::vector<std::string>& write :
         {std::vector<std::string>{"showItemAfterOtherOnes", "-string", "NO"},
          std::vector<std::string>{"corbelleLocalizedTitle", "-int", "5"}}) {
        std::vector<std::string> args{"defaults", "write", "com.velmaro.corbelle"};
        args.insert(args.end(), write.begin(), write.end());
        auto r = device.run(args);
        ASSERT_EQ(r.status, 0) << r.describe();
    }

    json menu = device.json({"long-press", "com.apple.Maps"});
    // Fatal, since front() on an empty array is undefined.
    ASSERT_FALSE(menu["items"].empty());
    EXPECT_EQ(menu["items"].front()["title"], "Corbelle") << "\"NO\" puts the entry first, titled by default";

    ASSERT_EQ(device.run({"settings", "open"}).status, 0);
    json pane = device.json({"settings", "show"});
    // Gathers the pane's rows into one object from key to value, so the checks do not depend on
    // row order; rows whose key is not a string are left out.
    json shown = json::object();
    for (const auto& row : pane["rows"])
        if (row["key"].is_string()) shown[row["key"].get<std::string>()] = row["value"];
    // JSON equality compares types too: the stored string "NO" would not equal false, so the pane
    // must have converted it.
    EXPECT_EQ(shown["showItemAfterOtherOnes"], false);
    EXPECT_EQ(shown["corbelleLocalizedTitle"], "Corbelle");
}

// Every road of the folder sheet, a touch under an open sheet and a prompt opened from a sheet's button:
// afterwards no alert, no overlay window and no text field is alive in SpringBoard.
TEST(StrictRoads, NothingOfTheOverlaysIsLeftAliveAfterTheRoads) {
    TempDevice device;
    ASSERT_TRUE(device.create());
    ASSERT_TRUE(device.boot());
    // Counted before any sheet opens, as the reference for the windows at the end.
    auto baseline = heap(device);
    ASSERT_TRUE(baseline) << "simdevice heap SpringBoard answered nothing";
    offerMoveToPage(device);
    Road road(device);

    road.openSheet("com.apple.Maps");
    road.run({"press", "Cancel"});
    road.openSheet("com.apple.Maps");
    road.run({"press", "Utilities"});
    road.openSheet("com.apple.camera");
    road.run({"press", "➕ New folder"}); // the prompt, opened from the sheet's button
    road.run({"press", "Cancel"});
    road.openSheet("com.apple.camera");
    road.run({"press", "➕ New folder"});
    road.run({"type", "Games"});
    road.run({"press", "OK"});
    // Camera is in Games by now, from the prompt answered just above; the remove button depends on
    // that order.
    road.openSheet("com.apple.camera");
    road.run({"press", "➖ Remove from folder"});
    road.moveToPageTyping("com.apple.mobilenotes", "2");
    road.moveToPageTyping("com.apple.mobilenotes", "abc");
    // The sheet's window takes every touch: a long-press under it reaches no icon (no second
    // sheet stacks on the first), and a tap beside it cancels it.
    road.openSheet("com.apple.Maps");
    // Called on the device and not through road.run(), which would count the expected non-zero
    // exit as a failure.
    devicetest::CommandResult under = device.run({"long-press", "com.apple.camera"});
    EXPECT_NE(under.status, 0);
    EXPECT_NE(under.err.find("is up: its window takes the touch"), std::string::npos) << under.err;
    EXPECT_EQ(road.screen()["alerts"].size(), 1u);
    EXPECT_TRUE(road.screen()["menu"].is_null());
    // The tap is aimed at an icon but has to end at the sheet: the command succeeds and the alert
    // is gone.
    road.run({"tap", "com.apple.camera"});
    EXPECT_TRUE(road.screen()["alerts"].empty());

    auto after = heap(device);
    ASSERT_TRUE(after);
    const json& classes = (*after)["classes"];
    // A class missing from the heap's list counts as 0.
    EXPECT_EQ(classes.value("UIAlertController", 0), 0) << after->dump();
    EXPECT_EQ(classes.value("UIAlertAction", 0), 0);
    EXPECT_EQ(classes.value("UITextField", 0), 0);
    // Compared with the baseline and not with 0, because windows that were up before the first
    // sheet are counted as well.
    EXPECT_EQ(classes.value("UIWindow", 0), (*baseline)["classes"].value("UIWindow", 0)) << "no overlay window";
}

TEST(StrictRoads, TheWholeRoadOnAnIPad) {
    TempDevice device;
    // Goes through run() because create() would report a failure, while a missing iPad model
    // should only skip the test.
    auto made = device.run({"create", "--model", "ipad"});
    if (made.status != 0) GTEST_SKIP() << "this platform has no iPad model: " << made.describe();
    ASSERT_TRUE(device.boot());
    Road road(device);
    const pid_t home = device.pidOf("SpringBoard");

    road.openSheet("com.apple.Maps");
    json sheet = road.screen()["alerts"];
    // UIKit raises an exception for an action sheet presented on an iPad without an anchor, so a
    // sheet on screen shows that it has one. Fatal, as sheet[0] is read next.
    ASSERT_EQ(sheet.size(), 1u) << "the sheet is shown, anchored";
    EXPECT_EQ(sheet[0]["style"], "actionSheet");
    road.run({"press", "Utilities"});
    EXPECT_EQ(road.where("com.apple.Maps"), "folder Utilities");
    road.openSheet("com.apple.Maps");
    road.run({"press", "➖ Remove from folder"});
    // rfind with position 0 tests for a prefix: any page will do, as long as Maps is out of the
    // folder.
    EXPECT_EQ(road.where("com.apple.Maps").rfind("page ", 0), 0u);
    road.openSheet("com.apple.camera");
    road.run({"press", "➕ New folder"});
    road.run({"type", "Games"});
    road.run({"press", "OK"});
    EXPECT_EQ(road.where("com.apple.camera"), "folder Games");
    EXPECT_TRUE(road.screen()["alerts"].empty());
    EXPECT_EQ(device.pidOf("SpringBoard"), home) << "the home screen never went down";
}

} // namespace
