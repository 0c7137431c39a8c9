// Other makers' settings on a device, through `simdevice settings`: an entry that is itself a
// switch in the Settings app's list, a pane's selection list and plain row with an action, rows
// of cells the framework lacks, and a bundle built for the phone (sim/preferences/testdata/other-packages).
#include "TempDevice.h"

#include <gtest/gtest.h>

#include <filesystem>

using devicetest::TempDevice;
using nlohmann::json;

namespace {

// Gives the first row with that label. A missing row is recorded as a failure without ending the
// test, since a fatal assertion cannot be used in a function that returns a value. The empty
// object then yields null for a looked-up field, so the caller's comparison fails instead of
// throwing.
json rowNamed(const json& pane, const std::string& label) {
    for (const auto& r : pane["rows"])
        if (r["label"] == label) return r;
    ADD_FAILURE() << "no row " << label << " in " << pane.dump();
    return json::object();
}

// The search goes on one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa". The tests use it to show that a message was logged exactly once.
size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Google Test builds a new fixture for each test, so each has its own device, and the log counts
// are not raised by another test.
class OtherPackages : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        // The order matters: the root must exist before anything is copied into it, and the files
        // are in place before the boot starts the device's processes. A fatal failure here keeps
        // the test body from running.
        ASSERT_TRUE(device.create());
        fs::copy(OTHER_PACKAGES, device.root(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // The pane's binary is copied after the tree because copying a single file does not create
        // the bundle's folder. It also replaces a file of that name brought by the tree.
        fs::copy_file(LANTERN_PANE, device.root() + "/Library/PreferenceBundles/LanternPrefs.bundle/LanternPrefs",
                      fs::copy_options::overwrite_existing);
        ASSERT_TRUE(device.boot());
    }
    // Takes the arguments by value so that the subcommand can be put in front: {"tap",
    // "Brightness"} runs as "settings tap Brightness".
    json settings(std::vector<std::string> args) {
        args.insert(args.begin(), "settings");
        return device.json(args);
    }
    TempDevice device;
};

TEST_F(OtherPackages, TheSwitchEntryIsARowOfTheAppsListAndWritesItsDomain) {
    settings({"open", "Lantern"});
    // Going back from an opened pane leads to the app's own list, which the depth of 0 confirms
    // before its rows are examined.
    json list = settings({"back"});
    ASSERT_EQ(list["depth"], 0);
    json quiet = rowNamed(list, "Quiet hours");
    EXPECT_EQ(quiet["cell"], "PSSwitchCell");
    EXPECT_EQ(quiet["key"], "quietHours");
    EXPECT_EQ(quiet["value"], true);
    EXPECT_EQ(rowNamed(list, "Corbelle")["cell"], "PSLinkCell") << "the entries with panes stay links";

    list = settings({"set", "quietHours", "off"});
    EXPECT_EQ(rowNamed(list, "Quiet hours")["value"], false);
    // Read through another command instead of from the row, so the value must have reached the
    // settings domain and not only the switch on screen.
    EXPECT_EQ(device.json({"defaults", "read", "com.example.lantern", "quietHours"}), false);
    auto opened = device.run({"settings", "open", "Quiet hours"});
    EXPECT_NE(opened.status, 0) << "a switch of the list opens no pane";
}

TEST_F(OtherPackages, AListsChoiceAndAPlainRowsActionWorkAndUnknownCellsAreToldOnce) {
    json pane = settings({"open", "Lantern"});
    EXPECT_EQ(pane["pane"], "LTRootListController");
    // One choice has three forms: the row shows the short title ("Mid", later "Hi"), the selection
    // list shows the long one ("Medium", "Bright"), and the domain stores the value, 2 for
    // "Bright".
    EXPECT_EQ(rowNamed(pane, "Brightness")["detailText"], "Mid");
    pane = settings({"tap", "Brightness"});
    EXPECT_EQ(pane["pane"], "PSListItemsController");
    EXPECT_EQ(rowNamed(pane, "Medium")["checked"], true);
    pane = settings({"tap", "Bright"});
    EXPECT_EQ(pane["pane"], "LTRootListController");
    EXPECT_EQ(rowNamed(pane, "Brightness")["value"], 2);
    EXPECT_EQ(rowNamed(pane, "Brightness")["detailText"], "Hi");
    EXPECT_EQ(device.json({"defaults", "read", "com.example.lantern", "brightness"}), 2);

    pane = settings({"tap", "Ring the bell"});
    EXPECT_EQ(rowNamed(pane, "Rings")["value"], 1);
    EXPECT_EQ(rowNamed(pane, "Fancy")["cell"], "PSStaticTextCell");
    // The pane is opened a second time before the log is read, so the counts of 1 below show that
    // an unknown cell is reported once and not at each opening.
    settings({"open", "Lantern"});
    const std::string log = device.run({"log", "Preferences"}).out;
    EXPECT_EQ(count(log, "Lantern: Ring the bell rang 1"), 1u) << log;
    EXPECT_EQ(count(log, "cell LTFancyCell is not a kind this framework has"), 1u) << log;
    EXPECT_EQ(count(log, "cell class LTBannerCell is not in this process"), 1u) << log;
}

// A row whose action the pane lacks: the runtime raises, the Settings app ends as the phone's
// does, the tap says so, the home screen goes on, and the next command starts the app afresh.
TEST_F(OtherPackages, AnActionThePaneLacksEndsTheSettingsApp) {
    settings({"open", "Lantern"});
    // Both pids are taken before the tap: the app's must differ after the next start, the home
    // screen's must stay the same.
    const pid_t app = device.pidOf("Preferences"), home = device.pidOf("SpringBoard");
    ASSERT_NE(app, 0);
    auto r = device.run({"settings", "tap", "Trim the wick"});
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(devicetest::isOneLine(r.err)) << r.err;
    // The expected text stops at "0x" because the address after it changes from run to run.
    const std::string ending = "*** Terminating app due to uncaught exception 'NSInvalidArgumentException', reason: "
                               "'-[LTRootListController trimWick:]: unrecognized selector sent to instance 0x";
    EXPECT_NE(r.err.find("the Settings app ended: " + ending), std::string::npos) << r.err;
    EXPECT_EQ(count(device.run({"log", "Preferences"}).out, ending), 1u);
    // This must be checked before the next settings command, which starts the app again and would
    // hide that it had ended.
    EXPECT_EQ(device.pidOf("Preferences"), 0) << "nobody restarts the Settings app";
    EXPECT_EQ(device.pidOf("SpringBoard"), home);
    EXPECT_EQ(settings({"open", "Lantern"})["pane"], "LTRootListController");
    EXPECT_NE(device.pidOf("Preferences"), app);
}

// A C++ exception out of a pane's own action is caught by nothing in the Settings app either:
// the app ends, its log says what it died of, and the next command starts it afresh.
TEST_F(OtherPackages, APanesOwnCppExceptionEndsTheSettingsApp) {
    settings({"open", "Lantern"});
    const pid_t app = device.pidOf("Preferences"), home = device.pidOf("SpringBoard");
    ASSERT_NE(app, 0);
    auto r = device.run({"settings", "tap", "Light the lamp"});
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(devicetest::isOneLine(r.err)) << r.err;
    EXPECT_NE(r.err.find("the Settings app ended"), std::string::npos) << r.err;
    // The exception's own words belong in the log alone, checked next; the error line only says
    // that the app ended.
    EXPECT_EQ(r.err.find("no oil"), std::string::npos) << "not a refusal the app answered: " << r.err;
    EXPECT_EQ(count(device.run({"log", "Preferences"}).out,
                    "terminating due to uncaught exception of type std::runtime_error: Lantern: the lamp has no oil"), 1u);
    EXPECT_EQ(device.pidOf("Preferences"), 0);
    EXPECT_EQ(device.pidOf("SpringBoard"), home);
    EXPECT_EQ(settings({"open", "Lantern"})["pane"], "LTRootListController");
    EXPECT_NE(device.pidOf("Preferences"), app);
}

TEST_F(OtherPackages, ABundleBuiltForThePhoneIsOneLineInTheErrorAndInTheAppsLog) {
    auto r = device.run({"settings", "open", "Phonely"});
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(devicetest::isOneLine(r.err)) << r.err;
    EXPECT_NE(r.err.find("/Library/PreferenceBundles/PhonelyPrefs.bundle/PhonelyPrefs is built for the phone (Mach-O arm64)"),
              std::string::npos) << r.err;
    // The dynamic loader's own complaint about an invalid ELF header must not show through in
    // place of the clearer reason.
    EXPECT_EQ(r.err.find("ELF"), std::string::npos) << r.err;
    const std::string log = device.run({"log", "Preferences"}).out;
    EXPECT_EQ(count(log, "built for the phone"), 1u) << log;
    EXPECT_NE(device.pidOf("Preferences"), 0) << "the app keeps running";
    EXPECT_EQ(settings({"open", "Lantern"})["pane"], "LTRootListController");
}

} // namespace
