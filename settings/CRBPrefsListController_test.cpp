// The root pane with the bundle's real plists: header, title and icon, section headers, the
// restart button and the restart itself.
#include "PaneFixture.h"

#include "foundation/Array.h"
#include "foundation/Number.h"
#include "foundation/RunLoop.h"
#include "foundation/String.h"
#include "uikit/Animation.h"
#include "uikit/Color.h"
#include "uikit/NavigationController.h"
#include "uikit/TableView.h"

#include <filesystem>
#include <fstream>

namespace corbelleprefs::test {

using objc::send;

namespace {

class Root : public PaneFixture {
protected:
    // The bundle has to be in place before openRoot, because the pane reads its "Prefs" rows on
    // first demand and then keeps them.
    void SetUp() override {
        PaneFixture::SetUp();
        installRealBundle();
        pane = openRoot();
    }
    // The opened root pane, for messages that tests send to it directly; rows and scrolling go
    // through the fixture and host.
    Id pane;
};

TEST_F(Root, OpensWithTitleHeaderAndTheBundlesLook) {
    auto s = show();
    EXPECT_EQ(s["titleLabel"], (nlohmann::json{{"text", "Corbelle"}, {"alpha", 1.0}}));
    EXPECT_EQ(s["iconAlpha"], 0.0);
    EXPECT_EQ(s["rightBarButton"], nullptr);
    // The default device is the notched 390-point phone, whose pushed panes rest at offset -91.
    EXPECT_EQ(s["headerImageFrame"], (nlohmann::json{10, 40, 370, 120}))
        << "40 points under the 91 points of bars, 120 high, at the resting offset -91 on a 390-point table";
    EXPECT_EQ(row("enabled")["value"], true);
    EXPECT_EQ(row("corbelleLocalizedTitle")["placeholder"], "Corbelle");

    auto table = objc::cast<ui::TableView>(send<Id>(pane, "table"));
    EXPECT_EQ(table->keyboardDismissMode(), 1);
    EXPECT_EQ(table->separatorColor()->description(), ui::Color::white(0, 0)->description());
    EXPECT_EQ(table->tintColor()->description(), ui::Color::rgba(0.573, 0.212, 0.443, 1)->description());
    // The pane's own navigation controller sits in the app's; the outer bar shows no large titles.
    auto inner = objc::cast<ui::NavigationController>(send<Id>(pane, "navigationController"));
    auto outer = objc::cast<ui::NavigationController>(send<Id>(Id(inner), "navigationController"));
    ASSERT_TRUE(outer);
    outer->bar()->setPrefersLargeTitles(true);
    send<void>(pane, "viewWillAppear:", false);
    EXPECT_FALSE(outer->bar()->prefersLargeTitles());
}

TEST_F(Root, ScrollingMovesTheHeaderImageAndSwapsTitleForIcon) {
    struct Case {
        double y;
        nlohmann::json frame;
        double titleAlpha, iconAlpha;
    } cases[] = {
        // Under the notched phone's 91 points of bars: at rest (-91) 40 under them, 120 high.
        {-91, {10, 40, 370, 120}, 1, 0},  {-64, {10, 67, 370, 93}, 1, 0},  {-100, {10, 31, 370, 129}, 1, 0},
        {0, {10, 111, 370, 49}, 1, 0},    {70, {10, 111, 370, 49}, 1, 0},  {70.5, {10, 111, 370, 49}, 0, 1},
        {400, {10, 111, 370, 49}, 0, 1},  {-20, {10, 111, 370, 49}, 1, 0}, {-21, {10, 110, 370, 50}, 1, 0},
    };
    for (const auto& c : cases) {
        const uint64_t animations = ui::Animation::count();
        host->scroll(c.y);
        auto s = show();
        EXPECT_EQ(s["headerImageFrame"], c.frame) << c.y;
        EXPECT_EQ(s["titleLabel"]["alpha"], c.titleAlpha) << c.y;
        EXPECT_EQ(s["iconAlpha"], c.iconAlpha) << c.y;
        EXPECT_EQ(ui::Animation::count(), animations + 1) << "every scroll event starts a fade, " << c.y;
        EXPECT_EQ(ui::Animation::lastDuration(), 0.2);
    }
}

TEST_F(Root, AClosedPaneIsFreedWithWhatItHeldAndItsButtonCutLoose) {
    objc::Class* paneClass = objc::getClass("CRBPrefsListController");
    objc::Class* labelClass = objc::getClass("UILabel");
    host->set("enabled", "off");
    Id button = send<Id>(pane, "respringButton");
    ASSERT_TRUE(button);
    EXPECT_EQ(send<Id>(button, "target"), pane);
    const int64_t labels = labelClass->liveInstanceCount();
    pane = nullptr;
    host->closeAll();
    ns::RunLoop::main().drain(); // the fades' blocks hold the pane until they have run
    EXPECT_EQ(paneClass->liveInstanceCount(), 0) << "the pane outlived its last reference";
    EXPECT_LT(labelClass->liveInstanceCount(), labels) << "the pane's title label was not let go";
    EXPECT_EQ(send<Id>(button, "target"), nullptr) << "a kept button would reach a freed pane";
}

TEST_F(Root, SectionHeaderHeights) {
    Id table = send<Id>(pane, "table");
    // Sections 7 and -1 have no case of their own and take the default of 45, like section 1.
    const std::pair<int64_t, double> cases[] = {{0, 0}, {1, 45}, {2, 60}, {3, 0}, {7, 45}, {-1, 45}};
    for (const auto& [section, height] : cases)
        EXPECT_EQ(send<double>(pane, "tableView:heightForHeaderInSection:", table, section), height) << section;
}

// Wrong-typed stored values read as the library's bindings read them: booleans by boolValue, a
// title that is not a string as the default, any other kind as the row's default.
class StoredValues : public PaneFixture {};

TEST_F(StoredValues, WrongTypesReadAsTheLibraryReadsThem) {
    installRealBundle();
    struct Case {
        const char* key;
        Id stored;
        nlohmann::json shown;
    };
    // The string " 2" is true because boolValue skips leading blanks and accepts a nonzero digit,
    // while "NO" and the empty string are false. An empty array has no boolean reading and falls
    // back to the row's default, here true.
    const std::vector<Case> cases = {
        {"showItemAfterOtherOnes", ns::str("NO"), false}, {"showItemAfterOtherOnes", ns::str(" 2"), true},
        {"showItemAfterOtherOnes", ns::str(""), false},   {"showItemAfterOtherOnes", ns::integer(0), false},
        {"showItemAfterOtherOnes", ns::array({}), true},  {"corbelleLocalizedTitle", ns::integer(5), "Corbelle"},
        {"corbelleLocalizedTitle", ns::array({}), "Corbelle"}, {"corbelleLocalizedTitle", ns::str("Mine"), "Mine"},
    };
    for (const Case& c : cases) {
        // The value is stored before the pane opens, and the pane is left after each case, so the
        // next case starts from a newly opened one.
        storeValue(c.key, c.stored);
        openRoot();
        EXPECT_EQ(row(c.key)["value"], c.shown) << c.key << " = " << c.stored->description();
        host->back();
    }
    // A master switch of no boolean kind counts as its default (on): nothing is greyed out.
    storeValue("enabled", ns::array({}));
    // Two rows are checked: the switch must show its default, and another row must be enabled by
    // that same reading.
    openRoot();
    EXPECT_EQ(row("enabled")["value"], true);
    EXPECT_EQ(row("showItemAfterOtherOnes")["enabled"], true);
}

// setPreferenceValue compares the key alone, not the value, so switching off and switching on both
// put the button in the bar, and nothing in the class takes it out.
TEST_F(Root, TheRespringButtonAppearsOnceTheMasterSwitchChangedAndStays) {
    host->set("showItemAfterOtherOnes", "off");
    host->set("corbelleLocalizedTitle", "Folders");
    EXPECT_EQ(show()["rightBarButton"], nullptr) << "other rows do not bring it";
    host->set("enabled", "off");
    EXPECT_EQ(show()["rightBarButton"], "Respring");
    host->set("enabled", "on");
    EXPECT_EQ(show()["rightBarButton"], "Respring") << "setting the switch back leaves it there";
}

// The master switch has to stay usable while it is off, or the pane could not be enabled again.
// The rows change without reopening because the change of "enabled" reloads all specifiers.
TEST_F(Root, MasterSwitchOffGreysTheWholePaneButItselfAtOnce) {
    host->set("enabled", "off");
    EXPECT_EQ(row("enabled")["enabled"], true);
    EXPECT_EQ(row("showItemAfterOtherOnes")["enabled"], false);
    EXPECT_EQ(row("corbelleLocalizedTitle")["enabled"], false);
    EXPECT_EQ(row("More options")["enabled"], false);
    // A greyed link row must also refuse to open, not just look disabled.
    EXPECT_THROW(host->openRow("More options"), sim::SettingsError);
    host->set("enabled", "on");
    EXPECT_EQ(row("More options")["enabled"], true);
}

TEST_F(Root, RespringStartsTheDevicesKillallForBackboardd) {
    // A stand-in killall that records how it was started.
    const std::string tool = root + "/usr/bin/killall";
    // The script writes its own path and its arguments to a file under the device root, which it
    // finds through the environment variable set below; that has to happen before the tap starts
    // it.
    std::ofstream(tool) << "#!/bin/sh\necho \"$0 $*\" > \"$SIMDEVICE_ROOT/killall.args\"\n";
    // A file written through ofstream is not executable, and without this permission the tool
    // could not be started.
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    ::setenv("SIMDEVICE_ROOT", root.c_str(), 1);
    // Changing the master switch brings the button into the bar; before that there is nothing to
    // tap.
    host->set("enabled", "off");
    host->tap("Respring");
    ::unsetenv("SIMDEVICE_ROOT");
    const std::string args = root + "/killall.args";
    // The tool runs as a separate process, so the test waits for it. The shell creates the file
    // empty before echo fills it, hence the size check besides the existence check.
    ASSERT_TRUE(pumpUntil([&] { return std::filesystem::exists(args) && std::filesystem::file_size(args) > 0; }));
    std::ifstream in(args);
    std::string line;
    std::getline(in, line);
    // The device's own tool, with the single argument "backboardd".
    EXPECT_EQ(line, tool + " backboardd");
}

TEST_F(Root, RespringWithoutTheDevicesKillallDoesLessAndKeepsSettingsRunning) {
    std::filesystem::remove(root + "/usr/bin/killall");
    host->set("enabled", "off");
    ASSERT_EQ(show()["rightBarButton"], "Respring");
    EXPECT_NO_THROW(host->tap("Respring")) << "the missing tool raised into Settings";
    EXPECT_EQ(show()["rightBarButton"], "Respring") << "the button stays";
    const std::string log = logText();
    EXPECT_NE(log.find("cannot respring, /usr/bin/killall is missing"), std::string::npos) << log;
}

TEST_F(Root, EveryReadAndWriteIsLogged) {
    host->set("showItemAfterOtherOnes", "off");
    const std::string log = logText();
    EXPECT_NE(log.find("enableDisableCellIfNeededForKey showItemAfterOtherOnes value 0"), std::string::npos) << log;
    // The test never sets "enabled", so this entry can only come from reading it.
    EXPECT_NE(log.find("enableDisableCellIfNeededForKey enabled value 1"), std::string::npos) << log;
}

} // namespace
} // namespace corbelleprefs::test
