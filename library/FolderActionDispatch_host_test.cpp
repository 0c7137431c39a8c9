// The road of one choice against the home-screen stand-in: long-press, the entry, the sheet of
// folders, a choice or a typed name, the app moved, the layout saved and read back. Every
// scenario runs in a fresh process (the library's state is process-wide) on both sides of 14.0.
#include "LibraryFixture.h"

#include "FolderActionDispatch.h"
#include "FolderPicker.h"
#include "Startup.h"
#include "foundation/Array.h"
#include "foundation/Dictionary.h"
#include "foundation/Number.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"
#include "foundation/String.h"
#include "host/Host.h"
#include "rt/Bridge.h"
#include "springboard/Folder.h"
#include "springboard/HomeScreen.h"
#include "springboard/IconStateFile.h"
#include "springboard/testing/LayoutWalker.h"
#include "sim/screenjson/ScreenJson.h"
#include "uikit/AlertDriver.h"
#include "uikit/Application.h"
#include "uikit/Screen.h"
#include "uikit/Window.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

using namespace corbelle;
using corbelle::testing::pumpUntil;
using corbelle::testing::TempDevice;
using nlohmann::json;
using springboard::HomeScreen;
using objc::Id;
using springboard::test::LayoutWalker;

namespace {

const char* const versions[] = {"13.7", "14.4.1"};
// 14.0 itself takes the newer host operations and the superview-based root-level test.
const char* const boundaryVersions[] = {"13.7", "14.0", "14.4.1"};

HomeScreen& home() { return *HomeScreen::instance(); }
json alerts() { return sim::ScreenJson::alerts(ui::Screen::alertSnapshots()); }

void start() {
    HomeScreen::start();
    Startup::run();
}

// Runs the main queue until nothing is due: handlers, completions and placements have run.
void settle() {
    for (int i = 0; i < 100; ++i) {
        ns::RunLoop::main().drain();
        if (!ns::RunLoop::main().hasDueTasks()) return;
    }
}

// Where an app stands: "page N", "dock", "folder NAME" or "" when nowhere.
std::string where(const std::string& bundleId) { return LayoutWalker::where(home().snapshot(), bundleId); }

// The apps of a folder, in order; empty when no such folder stands on the home screen.
std::vector<std::string> appsIn(const std::string& folderName) { return LayoutWalker::appsIn(home().snapshot(), folderName); }

// The layout without the open menu: what must come back after a restart.
json layout() {
    json d = sim::ScreenJson::home(home().snapshot());
    d.erase("menu");
    return d;
}
json layoutAfterRestart() {
    home().reloadLayout();
    return layout();
}

std::vector<std::string> buttonTitles(const json& alert) {
    std::vector<std::string> titles;
    for (const json& b : alert["buttons"]) titles.push_back(b["title"]);
    return titles;
}

// Long-press, choose the entry, wait for the sheet.
json openSheet(const std::string& bundleId) {
    home().longPress(bundleId);
    home().tapMenu("Corbelle");
    SCENARIO_CHECK(pumpUntil([] { return alerts().size() == 1; }));
    json shown = alerts();
    return shown.empty() ? json() : shown.back();
}

// Presses a button of the top-most alert and waits for the next alert, if one is expected.
json press(const std::string& title, bool promptFollows = false) {
    ui::AlertDriver::press(title);
    if (promptFollows) SCENARIO_CHECK(pumpUntil([] { return alerts().size() == 1; }));
    settle();
    json shown = alerts();
    return shown.empty() ? json() : shown.back();
}

// No overlay is left above the home screen, and no alert.
void checkNoOverlay() {
    settle();
    SCENARIO_CHECK_EQ(alerts(), json::array());
    for (const auto& w : ui::Application::shared()->visibleWindows()) SCENARIO_CHECK(w->windowLevel() < 2000);
}

void writeLayout(const TempDevice& device, const json& pages) {
    // pages: [[bundleId | {"folder": name, "apps": [...]}, ...], ...]
    auto iconLists = ns::mutableArray();
    for (const json& page : pages) {
        auto list = ns::mutableArray();
        for (const json& item : page) {
            if (item.is_string()) {
                list->add(ns::str(item.get<std::string>()));
                continue;
            }
            auto apps = ns::mutableArray();
            for (const json& a : item["apps"]) apps->add(ns::str(a.get<std::string>()));
            list->add(ns::dictionary({{"listType", ns::str("folder")},
                                      {"displayName", ns::str(item["folder"].get<std::string>())},
                                      {"iconLists", ns::array({apps})}}));
        }
        iconLists->add(list);
    }
    auto plist = ns::dictionary({{"buttonBar", ns::array({ns::str("com.apple.mobilephone")})}, {"iconLists", iconLists}});
    ns::PropertyList::writeFileAtomically(device.path(springboard::IconStateFile::devicePath), plist);
}

// ---------------------------------------------------------------------------------------------

void moveIntoAFolder(const char* version) {
    TempDevice device(version);
    start();

    // Another item of the menu reaches the host's activation, and no sheet appears.
    home().longPress("com.apple.Maps");
    json launched = sim::ScreenJson::choice(home().tapMenu("Directions Home"));
    SCENARIO_CHECK_EQ(launched["launched"], json("launched com.apple.Maps with com.apple.Maps.directions-home"));
    settle();
    SCENARIO_CHECK_EQ(alerts(), json::array());

    json sheet = openSheet("com.apple.Maps");
    SCENARIO_CHECK_EQ(sheet["title"], json("Add Maps to folder..."));
    SCENARIO_CHECK_EQ(sheet["message"], json(nullptr));
    SCENARIO_CHECK_EQ(sheet["style"], json("actionSheet"));
    SCENARIO_CHECK_EQ(sheet["windowLevel"], json(2001.0));
    SCENARIO_CHECK_EQ(buttonTitles(sheet), (std::vector<std::string>{newFolderEntry, "Entertainment", "Productivity",
                                                                      "Utilities", "Cancel"}));
    SCENARIO_CHECK_EQ(sheet["buttons"].back()["style"], json("cancel"));

    press("Utilities");
    SCENARIO_CHECK(pumpUntil([] { return where("com.apple.Maps") == "folder Utilities"; }));
    SCENARIO_CHECK_EQ(appsIn("Utilities"), (std::vector<std::string>{"com.apple.calculator", "com.apple.compass",
                                                                     "com.apple.VoiceMemos", "com.apple.Maps"}));
    checkNoOverlay();
    json before = layout();
    SCENARIO_CHECK_EQ(layoutAfterRestart(), before);
}

void newFolderWithATypedName(const char* version) {
    TempDevice device(version);
    start();
    openSheet("com.apple.Maps");
    json prompt = press(newFolderEntry, true);
    SCENARIO_CHECK_EQ(prompt["title"], json(nullptr));
    SCENARIO_CHECK_EQ(prompt["message"], json("New folder name"));
    SCENARIO_CHECK_EQ(buttonTitles(prompt), (std::vector<std::string>{"OK", "Cancel"}));
    SCENARIO_CHECK_EQ(prompt["textFields"], json::parse(R"([{"text":"","placeholder":"Folder name…",
                                                           "keyboardType":0,"autocapitalizationType":1}])"));
    ui::AlertDriver::type("Games");
    press("OK");
    SCENARIO_CHECK(pumpUntil([] { return where("com.apple.Maps") == "folder Games"; }));
    // A folder made for one app stays a folder.
    SCENARIO_CHECK_EQ(appsIn("Games"), std::vector<std::string>{"com.apple.Maps"});
    checkNoOverlay();
    json before = layout();
    SCENARIO_CHECK_EQ(layoutAfterRestart(), before);
    SCENARIO_CHECK_EQ(appsIn("Games"), std::vector<std::string>{"com.apple.Maps"});
}

void removeFromAFolder(const char* version) {
    TempDevice device(version);
    start();
    json sheet = openSheet("com.apple.calculator");
    SCENARIO_CHECK_EQ(buttonTitles(sheet), (std::vector<std::string>{removeFromFolderEntry, "Entertainment",
                                                                      "Productivity", "Utilities", "Cancel"}));
    press(removeFromFolderEntry);
    SCENARIO_CHECK(pumpUntil([] { return where("com.apple.calculator").rfind("page ", 0) == 0; }));

    openSheet("com.apple.compass");
    press(removeFromFolderEntry);
    SCENARIO_CHECK(pumpUntil([] { return where("com.apple.compass").rfind("page ", 0) == 0; }));
    // Left with one app, the folder stays a folder.
    SCENARIO_CHECK_EQ(appsIn("Utilities"), std::vector<std::string>{"com.apple.VoiceMemos"});
    checkNoOverlay();
    json before = layout();
    SCENARIO_CHECK_EQ(layoutAfterRestart(), before);
}

void moveToAPage(const char* version) {
    TempDevice device(version);
    device.storePreference("showMoveToPageEntry", ns::boolean(true));
    start();
    SCENARIO_CHECK_EQ(where("com.apple.Maps"), std::string("page 1"));
    json sheet = openSheet("com.apple.Maps");
    SCENARIO_CHECK_EQ(buttonTitles(sheet), (std::vector<std::string>{newFolderEntry, "Entertainment", "Productivity",
                                                                      "Utilities", moveToPageEntry, "Cancel"}));
    json prompt = press(moveToPageEntry, true);
    SCENARIO_CHECK_EQ(prompt["message"], json("Move to page number"));
    SCENARIO_CHECK_EQ(prompt["textFields"][0]["placeholder"], json("Page number…"));
    SCENARIO_CHECK_EQ(prompt["textFields"][0]["keyboardType"], json(4));
    ui::AlertDriver::type("2");
    press("OK");
    SCENARIO_CHECK(pumpUntil([] { return where("com.apple.Maps") == "page 2"; }));
    checkNoOverlay();
    json before = layout();
    SCENARIO_CHECK_EQ(layoutAfterRestart(), before);
    SCENARIO_CHECK_EQ(where("com.apple.Maps"), std::string("page 2"));
}

void cancelAtEachStep(const char* version) {
    TempDevice device(version);
    device.storePreference("showMoveToPageEntry", ns::boolean(true));
    start();
    json before = layout();

    openSheet("com.apple.Maps");
    press("Cancel");
    checkNoOverlay();
    SCENARIO_CHECK_EQ(layout(), before);

    openSheet("com.apple.Maps");
    press(newFolderEntry, true);
    ui::AlertDriver::type("Never made");
    press("Cancel");
    checkNoOverlay();
    SCENARIO_CHECK_EQ(layout(), before);

    openSheet("com.apple.Maps");
    press(moveToPageEntry, true);
    ui::AlertDriver::type("2");
    press("Cancel");
    checkNoOverlay();
    SCENARIO_CHECK_EQ(layout(), before);

    // A folder renamed while the sheet is open is not found under the name the sheet shows.
    openSheet("com.apple.Maps");
    for (const auto& f : home().root().folders())
        if (f->name() == "Utilities") f->setDisplayName(ns::str("Tools"));
    press("Utilities");
    checkNoOverlay();
    SCENARIO_CHECK_EQ(where("com.apple.Maps"), std::string("page 1"));
}

void pageNumbersOfEveryShape(const char* version) {
    TempDevice device(version);
    device.storePreference("showMoveToPageEntry", ns::boolean(true));
    start();
    auto appCount = [] {
        auto items = LayoutWalker::items(home().snapshot());
        return static_cast<size_t>(std::count_if(items.begin(), items.end(), [](const LayoutWalker::Item& item) {
            return item.icon.kind == springboard::IconSnapshot::Kind::app;
        }));
    };
    const size_t apps = appCount();
    struct Case {
        std::string typed;
        const char* expected; // "" keeps Maps where it was; "new" is a new last page
    };
    const std::string nextPage = std::to_string(home().snapshot().pages.size() + 1);
    const Case cases[] = {{"", ""},
                          {"0", ""},
                          {"-1", ""},
                          {"-3", ""},
                          {"abc", ""},
                          {"99", ""},  // past the page after the last
                          {" 7x", ""}, // the same
                          {"123456789012345678901234567890", ""},
                          {"-123456789012345678901234567890", ""},
                          {"+2", "page 2"},
                          {"\u0661", "page 1"},      // Arabic-Indic one
                          {" \u06F2 ", "page 2"},    // Extended Arabic-Indic two, with blanks
                          {"\uFF11", "page 1"},      // full-width one
                          {nextPage, "new"},
                          {"1", "page 1"}};
    for (const Case& c : cases) {
        std::string was = where("com.apple.Maps");
        const size_t pagesBefore = home().snapshot().pages.size();
        openSheet("com.apple.Maps");
        press(moveToPageEntry, true);
        ui::AlertDriver::type(c.typed);
        press("OK");
        checkNoOverlay();
        std::string expected = c.expected;
        if (expected.empty()) expected = was;
        if (expected == "new") expected = "page " + std::to_string(pagesBefore + 1);
        SCENARIO_CHECK_EQ(where("com.apple.Maps") + " after \"" + c.typed + "\"", expected + " after \"" + c.typed + "\"");
        SCENARIO_CHECK_EQ(appCount(), apps);
        json now = layout();
        SCENARIO_CHECK_EQ(layoutAfterRestart(), now);
    }
}

// Onto a full page the app lands on that page, in its last place, and the page's former last
// icon moves on; on both sides of 14.0.
void ontoAFullPage(const char* version) {
    TempDevice device(version);
    json full = json::array();
    for (int i = 1; i <= 24; ++i) full.push_back("com.example.app" + std::to_string(i));
    writeLayout(device, json::array({json::array({"com.apple.Maps", "com.apple.camera"}), full}));
    device.storePreference("showMoveToPageEntry", ns::boolean(true));
    start();
    openSheet("com.apple.Maps");
    press(moveToPageEntry, true);
    ui::AlertDriver::type("2");
    press("OK");
    checkNoOverlay();
    const auto pages = home().snapshot().pages;
    SCENARIO_CHECK_EQ(where("com.apple.Maps"), std::string("page 2"));
    SCENARIO_CHECK_EQ(pages.size(), size_t{3});
    std::vector<std::string> third;
    for (const auto& item : LayoutWalker::items(home().snapshot()))
        if (item.page == 3) third.push_back(item.icon.bundleId);
    // From 14.0 the app takes the page's first place; before, its last.
    SCENARIO_CHECK_EQ(third, std::vector<std::string>{"com.example.app24"});
    SCENARIO_CHECK_EQ(where("com.apple.camera"), std::string("page 1"));
}

void folderNamesOfEveryShape(const char* version) {
    TempDevice device(version);
    start();
    const std::string longName(10000, 'x');
    const std::string rtl = "\u0645\u062c\u0644\u062f \u05ea\u05d9\u05e7\u05d9\u05d4";
    const std::string emoji = "\U0001F4C1 Stuff \U0001F468\u200D\U0001F469\u200D\U0001F467";
    struct Made {
        const char* app;
        std::string name;
    };
    const std::vector<Made> made = {{"com.apple.camera", ""},
                                    {"com.apple.mobiletimer", longName},
                                    {"com.apple.mobilenotes", rtl},
                                    {"com.apple.mobilecal", emoji},
                                    {"com.apple.reminders", "Cancel"},
                                    {"com.apple.AppStore", removeFromFolderEntry},
                                    {"com.apple.stocks", "Dup"},
                                    {"com.apple.Health", "Dup"}};
    for (const Made& m : made) {
        openSheet(m.app);
        press(newFolderEntry, true);
        ui::AlertDriver::type(m.name);
        press("OK");
        SCENARIO_CHECK(pumpUntil([&] { return where(m.app) == "folder " + m.name; }));
    }
    checkNoOverlay();

    // The sheet lists every name once per folder, in collation order, under the special entry.
    json sheet = openSheet("com.apple.Maps");
    std::vector<std::string> titles = buttonTitles(sheet);
    SCENARIO_CHECK_EQ(titles.front(), std::string(newFolderEntry));
    SCENARIO_CHECK_EQ(titles.back(), std::string("Cancel"));
    for (const Made& m : made) SCENARIO_CHECK(std::count(titles.begin(), titles.end(), m.name) >= 1);
    SCENARIO_CHECK_EQ(std::count(titles.begin(), titles.end(), std::string("Dup")), 2);

    // A folder named "Cancel" is pressed as a cancel (it is the first button of that title).
    press("Cancel");
    checkNoOverlay();
    SCENARIO_CHECK_EQ(where("com.apple.Maps"), std::string("page 1"));

    // A folder named like a special entry runs that entry's action: Maps is on the pages already.
    openSheet("com.apple.Maps");
    press(removeFromFolderEntry);
    checkNoOverlay();
    SCENARIO_CHECK_EQ(where("com.apple.Maps"), std::string("page 1"));

    // Of two folders of one name, the last of the captured list receives the app.
    Id lastDup;
    rt::AutoreleasePool pool;
    if (auto list = objc::cast<ns::Array>(rt::standin::reference(host::allFolders())))
        for (const Id& f : list->items())
            if (ns::equals(rt::standin::reference(host::displayNameOf(rt::standin::borrowed(f))), "Dup")) lastDup = f;
    openSheet("com.apple.Maps");
    press("Dup");
    SCENARIO_CHECK(pumpUntil([] { return where("com.apple.Maps") == "folder Dup"; }));
    springboard::IconPlace place = home().root().locate(home().findIcon("com.apple.Maps").get());
    SCENARIO_CHECK(place.folder && Id(place.folder) == lastDup);

    // Names of every shape take the app and survive a restart unchanged.
    for (const std::string& name : {std::string(""), longName, rtl, emoji}) {
        openSheet("com.apple.Maps");
        press(name);
        SCENARIO_CHECK(pumpUntil([&] { return where("com.apple.Maps") == "folder " + name; }));
    }
    checkNoOverlay();
    json before = layout();
    SCENARIO_CHECK_EQ(layoutAfterRestart(), before);
}

void sheetOrderFollowsTheLocale(const char* version) {
    TempDevice device(version);
    writeLayout(device, json::parse(R"([["com.apple.Maps", {"folder":"Work","apps":["com.apple.camera"]},
        {"folder":"apps","apps":["com.apple.stocks"]}, {"folder":"Games","apps":["com.apple.Health"]},
        {"folder":"beta","apps":["com.apple.mobilecal"]}, {"folder":"Beta","apps":["com.apple.findmy"]},
        {"folder":"zulu","apps":["com.apple.Music"]}, {"folder":"\u00e9clair","apps":["com.apple.podcasts"]},
        {"folder":"Eclair2","apps":["com.apple.weather"]}, {"folder":"Alpha","apps":["com.apple.reminders"]}]])"));
    start();
    std::vector<std::string> titles = buttonTitles(openSheet("com.apple.Maps"));
    // beta and Beta compare equal: they stand together, in either order.
    SCENARIO_CHECK(titles.size() == 11);
    if (titles.size() == 11) {
        std::vector<std::string> head(titles.begin(), titles.begin() + 3), tail(titles.begin() + 5, titles.end());
        SCENARIO_CHECK_EQ(head, (std::vector<std::string>{newFolderEntry, "Alpha", "apps"}));
        SCENARIO_CHECK((titles[3] == "beta" && titles[4] == "Beta") || (titles[3] == "Beta" && titles[4] == "beta"));
        SCENARIO_CHECK_EQ(tail, (std::vector<std::string>{"\u00e9clair", "Eclair2", "Games", "Work", "zulu", "Cancel"}));
    }
    press("Cancel");
    checkNoOverlay();
}

TEST(FolderRoad, MoveIntoAFolder) {
    for (const char* v : versions) IN_FRESH_PROCESS(moveIntoAFolder(v));
}
TEST(FolderRoad, NewFolderWithATypedName) {
    for (const char* v : versions) IN_FRESH_PROCESS(newFolderWithATypedName(v));
}
TEST(FolderRoad, RemoveFromAFolderLeavesTheOneAppFolder) {
    for (const char* v : boundaryVersions) IN_FRESH_PROCESS(removeFromAFolder(v));
}
TEST(FolderRoad, MoveToAPage) {
    for (const char* v : boundaryVersions) IN_FRESH_PROCESS(moveToAPage(v));
}
TEST(FolderRoad, CancelAtEachStepChangesNothing) {
    for (const char* v : versions) IN_FRESH_PROCESS(cancelAtEachStep(v));
}
TEST(FolderRoad, PageNumbersOfEveryShape) {
    for (const char* v : versions) IN_FRESH_PROCESS(pageNumbersOfEveryShape(v));
}
TEST(FolderRoad, OntoAFullPageTheAppStaysOnThatPage) {
    for (const char* v : versions) IN_FRESH_PROCESS(ontoAFullPage(v));
}
TEST(FolderRoad, FolderNamesOfEveryShape) {
    for (const char* v : versions) IN_FRESH_PROCESS(folderNamesOfEveryShape(v));
}
TEST(FolderRoad, SheetOrderFollowsTheLocale) {
    IN_FRESH_PROCESS(sheetOrderFollowsTheLocale("14.4.1"));
}

} // namespace
