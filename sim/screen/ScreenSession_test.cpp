/*
 * Drives a ScreenSession against a fake device and checks what it publishes and what it sends to
 * the processes. A test sets what the fake processes show, then either refreshes the session or
 * sends it an event in the page's JSON form, and reads back the state, the reply and the requests
 * the fake recorded. The display's own memory (page, open folder, app in front) lives in the
 * session, so steps within a test build on each other and their order matters.
 */
#include "ScreenSession.h"

#include "FakeDeviceLink.h"

#include <gtest/gtest.h>

#include <thread>

using nlohmann::json;
using screen::FakeDeviceLink;
using screen::InputEvent;
using screen::ScreenSession;
using screen::joined;

namespace {

// GoogleTest builds a new fixture for each test, so every test begins with a session that has
// published nothing and a device with the sample home screen. The tests lean on that sample: two
// pages, the folder "Utilities" with two pages of its own on the first, the Settings icon on the
// second, and one icon in the dock.
class ScreenSessionTest : public testing::Test {
protected:
    void SetUp() override { device.homeScreen = screen::sampleHomeScreen(); }

    // Events pass through InputEvent::parse, so a test covers the parsing of the page's JSON as
    // well as its handling.
    ScreenSession::Outcome send(const char* event) { return session.handle(InputEvent::parse(event)); }
    // A snapshot is text in pieces, none of which need be valid JSON alone; joining before parsing
    // also proves that the pieces fit together, since json::parse throws on malformed text.
    static json state(const std::shared_ptr<const ScreenSession::Snapshot>& s) { return json::parse(joined(s->full())); }
    static json body(const ScreenSession::Outcome& out) { return json::parse(joined(out.body)); }

    // Must stay declared before the session, which keeps a reference to it: members are built in
    // this order and destroyed in reverse, so the device outlives its user.
    FakeDeviceLink device;
    ScreenSession session{device};
};

TEST_F(ScreenSessionTest, StateShowsWhatTheProcessesDescribe) {
    device.homeScreen["alerts"] = json::array({{{"title", "Add Maps to folder..."}}});
    json s = state(session.refresh());
    EXPECT_EQ(s["ready"], true);
    EXPECT_EQ(s["foreground"], "home");
    EXPECT_EQ(s["home"]["pages"].size(), 2u);
    EXPECT_FALSE(s["home"].contains("alerts")) << "alerts stand above everything, apart from the home screen";
    EXPECT_EQ(s["alerts"][0]["title"], "Add Maps to folder...");
    EXPECT_TRUE(s["settings"].is_null());
    EXPECT_EQ(s["springBoardPid"], 100);

    device.unreachable = true; // a respring: the screen is dark until a home screen answers
    s = state(session.refresh());
    EXPECT_EQ(s["ready"], false);
    EXPECT_TRUE(s["home"].is_null());
}

// Two counters are told apart here: the generation is SpringBoard's, set by the test, while
// version and layoutVersion are the session's own and grow by one per published change.
TEST_F(ScreenSessionTest, VersionsGrowOnlyWithChangesAndTheLayoutIsAskedForOnlyWhenItMoved) {
    device.layoutGeneration = 7;
    auto first = session.refresh();
    EXPECT_EQ(state(first)["home"]["pages"].size(), 2u);
    EXPECT_EQ(session.refresh()->version, first->version) << "nothing changed";
    // A reference into the fake's list of calls, so it is read before another refresh adds to that
    // list; snapshot() below asks the device nothing.
    const json& asked = device.calls.back().request;
    EXPECT_EQ(asked["layoutGeneration"], 7) << "the session says which layout it holds";
    EXPECT_EQ(state(session.snapshot())["home"]["pages"].size(), 2u) << "and keeps it when SpringBoard leaves it out";

    device.homeScreen["menu"] = {{"rows", json::array()}};
    auto menu = session.refresh();
    EXPECT_EQ(menu->version, first->version + 1);
    EXPECT_EQ(menu->layoutVersion, first->layoutVersion) << "a menu is no new layout";
    json light = json::parse(joined(menu->light()));
    EXPECT_TRUE(light["home"]["menu"].is_object());
    EXPECT_FALSE(light["home"].contains("pages")) << "the light state leaves the layout out";

    device.homeScreen["pages"][1].push_back({{"kind", "app"}, {"bundleId", "com.apple.camera"}});
    // The generation has to move along with the icons, because an answer for the generation the
    // session already holds leaves the pages out.
    device.layoutGeneration = 8;
    auto moved = session.refresh();
    EXPECT_EQ(moved->layoutVersion, first->layoutVersion + 1);
    EXPECT_EQ(state(moved)["home"]["pages"][1].size(), 2u);
}

TEST_F(ScreenSessionTest, ChangedPagesArePatchedIntoTheCopyAndPassedOnAsChanges) {
    device.layoutGeneration = 7;
    auto first = session.refresh();
    // SpringBoard answers with what changed since 7: the second page, a new third one.
    device.homeScreen.erase("pages");
    device.homeScreen.erase("dock");
    // Each change is a pair of page index and icons. With a pageCount of 3 the valid indices are 0
    // to 2, so the pair for index 9 and the bare string must be skipped without spooiling the two
    // good entries.
    device.homeScreen["layoutChanges"] = {
        {"pageCount", 3},
        {"pages", json::array({json::array({1, json::array({{{"kind", "app"}, {"bundleId", "com.apple.camera"}}})}),
                               json::array({2, json::array({{{"kind", "app"}, {"bundleId", "com.apple.mobilenotes"}}})}),
                               json::array({9, json::array()}), "not a change"})}};
    device.layoutGeneration = 8;
    auto moved = session.refresh();
    EXPECT_EQ(device.calls.back().request["layoutGeneration"], 7);
    // Two pages changed, yet the layout version grows by one: it counts layouts published, not
    // pages touched.
    EXPECT_EQ(moved->layoutVersion, first->layoutVersion + 1);
    const json whole = state(moved)["home"];
    ASSERT_EQ(whole["pages"].size(), 3u);
    EXPECT_EQ(whole["pages"][0], state(first)["home"]["pages"][0]) << "an unchanged page is kept";
    EXPECT_EQ(whole["pages"][1][0]["bundleId"], "com.apple.camera");
    EXPECT_EQ(whole["dock"].size(), 1u) << "the dock is kept";

    // A receiver holding the first layout gets the two pages; one holding this one, none.
    const json changes = json::parse(joined(moved->since(first->layoutVersion)))["home"]["layoutChanges"];
    EXPECT_EQ(changes["from"], first->layoutVersion);
    EXPECT_EQ(changes["pageCount"], 3);
    ASSERT_EQ(changes["pages"].size(), 2u);
    // The second entry's first element is the page's index in the layout, here 2, not its position
    // in the list of changes.
    EXPECT_EQ(changes["pages"][1][0], 2);
    EXPECT_FALSE(changes.contains("dock"));
    EXPECT_FALSE(json::parse(joined(moved->since(moved->layoutVersion)))["home"].contains("layoutChanges"));
    EXPECT_EQ(json::parse(joined(moved->since(0)))["home"]["pages"].size(), 3u) << "one holding none gets it whole";

    // What the display knows of the layout follows the patch.
    EXPECT_EQ(send(R"({"kind":"tap","target":"com.apple.camera"})").status, 200);
    // The patch replaced the page that held the Settings icon, so the old page's apps must be
    // taken out of the session's index as the new ones go in; otherwise this tap would still find
    // it.
    EXPECT_EQ(send(R"({"kind":"tap","target":"com.apple.Preferences"})").status, 400) << "Settings left page 2";
    EXPECT_EQ(send(R"({"kind":"tap","target":"Utilities"})").status, 200) << "page 1 still holds the folder";

    // A count past the pages given is refused: the layout stays, and the next look asks for it whole.
    device.homeScreen["layoutChanges"] = {{"pageCount", 1000000000000}, {"pages", json::array()}};
    device.layoutGeneration = 10;
    EXPECT_EQ(state(session.refresh())["home"]["pages"].size(), 3u);
    session.refresh();
    // Leaving the generation out is how the session asks for a whole layout: it no longer claims
    // to hold one that changes could be based on.
    EXPECT_FALSE(device.calls.back().request.contains("layoutGeneration"));

    // Shrinking drops the last pages.
    device.homeScreen["layoutChanges"] = {{"pageCount", 1}, {"pages", json::array()}};
    device.layoutGeneration = 11;
    EXPECT_EQ(state(session.refresh())["home"]["pages"].size(), 1u);
    EXPECT_EQ(send(R"({"kind":"tap","target":"com.apple.camera"})").status, 400);
}

TEST_F(ScreenSessionTest, MarksWakeTheirWaiterAndStopEndsIt) {
    std::thread later([&] {
        // The pause makes it likely that the main thread is already waiting when the mark comes.
        // The result does not hang on it, since a mark made before the wait is kept until
        // collected.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        session.markChanged(ScreenSession::Settings);
    });
    EXPECT_EQ(session.waitForMarks(), ScreenSession::Settings);
    // A std::thread destroyed while still joinable ends the program, so it is joined before the
    // test goes on.
    later.join();
    session.markChanged(ScreenSession::Home);
    session.markChanged(ScreenSession::Settings);
    // Both marks are already set, so this returns without blocking: 1 | 2 gives 3, which is All.
    EXPECT_EQ(session.waitForMarks(), ScreenSession::All) << "marks made meanwhile come as one";
    session.stop();
    EXPECT_EQ(session.waitForMarks(), 0u);
}

TEST_F(ScreenSessionTest, HomeScreenInputGoesToSpringBoard) {
    // The event's "kind" becomes the request's "command" and the other fields pass through.
    // Requests are compared whole, so a missing or an additional field fails the case.
    struct Case {
        const char* event;
        json request;
    };
    for (const Case& c : {Case{R"({"kind":"long-press","target":"com.apple.Maps"})", {{"command", "long-press"}, {"target", "com.apple.Maps"}}},
                          Case{R"({"kind":"tap-menu","title":"Corbelle"})", {{"command", "tap-menu"}, {"title", "Corbelle"}}},
                          Case{R"({"kind":"press","title":"Utilities"})", {{"command", "press"}, {"title", "Utilities"}}},
                          Case{R"({"kind":"type","text":"Work"})", {{"command", "type"}, {"text", "Work"}}},
                          Case{R"({"kind":"edit-home-screen","editing":true})", {{"command", "edit-home-screen"}, {"editing", true}}},
                          Case{R"({"kind":"move-icon","target":"com.apple.Maps","page":1,"index":0})",
                               {{"command", "move-icon"}, {"target", "com.apple.Maps"}, {"page", 1}, {"index", 0}}},
                          Case{R"({"kind":"move-icon","target":"com.apple.Maps","onto":"Utilities"})",
                               {{"command", "move-icon"}, {"target", "com.apple.Maps"}, {"onto", "Utilities"}}}}) {
        // Drops the calls of the case before, so that the count of actions and calls[0] below
        // speak of this event alone.
        device.calls.clear();
        auto out = send(c.event);
        EXPECT_EQ(out.status, 200) << c.event << ": " << joined(out.body);
        ASSERT_EQ(device.actions().size(), 1u) << c.event;
        EXPECT_EQ(device.actions()[0], c.request);
        EXPECT_EQ(device.calls[0].process, "SpringBoard");
        EXPECT_TRUE(body(out)["state"].is_object()) << "the reply carries the state after the event";
    }
}

TEST_F(ScreenSessionTest, RefusalsAndAbsentProcessesChangeNothing) {
    // The fake refuses by command name; the process's own wording must reach the page unchanged,
    // with status 400.
    device.refusals["long-press"] = "no app or folder \"com.apple.Nope\" on the home screen";
    auto out = send(R"({"kind":"long-press","target":"com.apple.Nope"})");
    EXPECT_EQ(out.status, 400);
    EXPECT_EQ(body(out)["error"], "no app or folder \"com.apple.Nope\" on the home screen");

    device.calls.clear();
    // The session refuses this one itself: the name is neither an app nor a folder in its index,
    // so no action goes out.
    out = send(R"({"kind":"tap","target":"Nowhere"})");
    EXPECT_EQ(out.status, 400);
    EXPECT_TRUE(device.actions().empty());

    device.unreachable = true;
    out = send(R"({"kind":"press","title":"Cancel"})");
    // A process that cannot be reached gives 503, distinct from the 400 of one that answered and
    // refused.
    EXPECT_EQ(out.status, 503);
}

TEST_F(ScreenSessionTest, TapsOpenAndCloseFoldersAndCloseMenus) {
    auto out = send(R"({"kind":"tap","target":"Utilities"})");
    EXPECT_EQ(body(out)["state"]["display"]["openFolder"], "Utilities");
    // With a folder open the swipe turns the folder's page and not the home screen's. The folder
    // has two pages, so the index goes from 0 to 1 and the next swipe leaves it there.
    EXPECT_EQ(body(send(R"({"kind":"swipe","direction":"left"})"))["state"]["display"]["folderPage"], 1);
    EXPECT_EQ(body(send(R"({"kind":"swipe","direction":"left"})"))["state"]["display"]["folderPage"], 1) << "the last page stays";
    out = send(R"({"kind":"tap"})");
    EXPECT_TRUE(body(out)["state"]["display"]["openFolder"].is_null());

    // While a menu is open, a tap only closes it, also one on an icon.
    device.homeScreen["menu"] = {{"icon", {{"kind", "app"}, {"bundleId", "com.apple.Maps"}}}, {"rows", json::array()}};
    device.calls.clear();
    // The test does not refresh after putting up the menu, so this passes only if handling the tap
    // looks at SpringBoard's screen anew.
    out = send(R"({"kind":"tap","target":"Utilities"})");
    ASSERT_EQ(device.actions().size(), 1u);
    EXPECT_EQ(device.actions()[0]["command"], "dismiss-menu");
    EXPECT_TRUE(body(out)["state"]["display"]["openFolder"].is_null());
}

// A window above takes every touch: beside a sheet (a popover on the pad) it cancels the sheet as
// its Cancel button would; an alert takes it and nothing under it is reached.
TEST_F(ScreenSessionTest, AWindowAboveTakesTheTaps) {
    const json cancel = {{"title", "Cancel"}, {"style", "cancel"}};
    // Named like the folder tapped below and listed before Cancel, so that a press chosen by the
    // tap's target or by the first position would show up as "Utilities".
    const json other = {{"title", "Utilities"}, {"style", "default"}};
    // This alert has a cancel button too, so it is the style "alert", not the lack of a button to
    // press, that makes the session answer 409.
    device.homeScreen["alerts"] = json::array({{{"title", "Delete \u201cMaps\u201d?"}, {"style", "alert"},
                                                {"buttons", json::array({cancel, {{"title", "Delete"}, {"style", "destructive"}}})}}});
    session.refresh();
    device.calls.clear();
    for (const char* tap : {R"({"kind":"tap","target":"Utilities"})", R"({"kind":"tap"})"}) {
        auto out = send(tap);
        EXPECT_EQ(out.status, 409) << tap;
        EXPECT_EQ(body(out)["error"], "an alert is up: its window takes the touch");
    }
    EXPECT_TRUE(device.actions().empty());
    EXPECT_TRUE(state(session.snapshot())["display"]["openFolder"].is_null()) << "the folder under the alert stays shut";

    device.homeScreen["alerts"] = json::array({{{"title", "Add Maps to folder..."}, {"style", "actionSheet"},
                                                {"buttons", json::array({other, cancel})}}});
    session.refresh();
    device.calls.clear();
    auto out = send(R"({"kind":"tap","target":"Utilities"})");
    EXPECT_EQ(out.status, 200);
    // Exactly one action: the tap is used up by cancelling the sheet and does not go on to open
    // the folder.
    ASSERT_EQ(device.actions().size(), 1u);
    EXPECT_EQ(device.actions()[0]["command"], "press");
    EXPECT_EQ(device.actions()[0]["title"], "Cancel");
    EXPECT_TRUE(state(session.snapshot())["display"]["openFolder"].is_null());
}

TEST_F(ScreenSessionTest, InJiggleModeAppsOpenNothingAndTheBackgroundOrHomeEndsIt) {
    device.homeScreen["editing"] = true;
    session.refresh();
    const json end = {{"command", "edit-home-screen"}, {"editing", false}};
    struct Case {
        const char* event;
        std::vector<json> requests;
        json openFolder;
    };
    // The cases run in order on one session: the second opens the folder, the third closes it
    // while jiggle mode goes on, and the fourth, with nothing open, ends the mode. The last
    // expects the same request again, which relies on the fake still reporting "editing" as the
    // test set it.
    for (const Case& c : {Case{R"({"kind":"tap","target":"com.apple.Preferences"})", {}, nullptr},
                          Case{R"({"kind":"tap","target":"Utilities"})", {}, "Utilities"},
                          Case{R"({"kind":"home"})", {}, nullptr}, // closes the folder first
                          Case{R"({"kind":"tap"})", {end}, nullptr},
                          Case{R"({"kind":"home"})", {end}, nullptr}}) {
        device.calls.clear();
        auto out = send(c.event);
        EXPECT_EQ(out.status, 200) << c.event;
        EXPECT_EQ(device.actions(), c.requests) << c.event;
        EXPECT_EQ(body(out)["state"]["display"]["openFolder"], c.openFolder) << c.event;
        EXPECT_EQ(body(out)["state"]["foreground"], "home") << c.event << ": the Settings app did not open";
    }
}

TEST_F(ScreenSessionTest, PagesSwipeWithinBoundsAndANewHomeScreenStartsOnTheFirst) {
    EXPECT_EQ(body(send(R"({"kind":"swipe","direction":"right"})"))["state"]["display"]["page"], 0);
    EXPECT_EQ(body(send(R"({"kind":"swipe","direction":"left"})"))["state"]["display"]["page"], 1);
    EXPECT_EQ(body(send(R"({"kind":"swipe","direction":"left"})"))["state"]["display"]["page"], 1);
    // The pid goes from 100 to 101 while the second page is showing; the reset to page 0 is
    // visible because the display had left it.
    device.pids["SpringBoard"] = 101; // restarted
    EXPECT_EQ(state(session.refresh())["display"]["page"], 0);
    EXPECT_EQ(body(send(R"({"kind":"swipe","direction":"left"})"))["state"]["display"]["page"], 1);
    EXPECT_EQ(body(send(R"({"kind":"home"})"))["state"]["display"]["page"], 0) << "home on the home screen goes to the first page";
}

TEST_F(ScreenSessionTest, TheSettingsAppComesToTheFrontAndHomeSendsItBack) {
    EXPECT_EQ(send(R"({"kind":"settings-back"})").status, 409) << "settings input while the Settings app is not in front";

    device.settingsPane = {{"titleLabel", {{"text", "Corbelle"}, {"alpha", 1.0}}}, {"rows", json::array()}};
    // Its icon asks the home screen to start it, and the app is in front once it answers.
    device.answers["open-settings"] = {{"pid", 300}};
    // The app's pid appears only as the command arrives. Were it set beforehand, the session could
    // take the app for one newly started and bring it to the front by itself, as happens with 301
    // below, and the tap would prove nothing.
    device.onCall = [&](const std::string& command) {
        if (command == "open-settings") device.pids["Preferences"] = 300;
    };
    json s = body(send(R"({"kind":"tap","target":"com.apple.Preferences"})"))["state"];
    EXPECT_EQ(s["foreground"], "settings");
    EXPECT_EQ(s["settings"]["titleLabel"]["text"], "Corbelle");
    EXPECT_EQ(body(send(R"({"kind":"home"})"))["state"]["foreground"], "home");

    // No event is sent: a pid the display has not taken in yet is enough to bring the app to the
    // front at the next refresh.
    device.pids["Preferences"] = 301; // a new one, from a terminal, comes to the front
    s = state(session.refresh());
    EXPECT_EQ(s["foreground"], "settings");
    EXPECT_EQ(s["settings"]["titleLabel"]["text"], "Corbelle");
    EXPECT_EQ(send(R"({"kind":"long-press","target":"com.apple.Maps"})").status, 409);

    device.calls.clear();
    auto out = send(R"({"kind":"settings-set","key":"enabled","value":false})");
    EXPECT_EQ(out.status, 200);
    EXPECT_EQ(device.actions()[0], (json{{"command", "settings-set"}, {"key", "enabled"}, {"value", false}}));
    EXPECT_EQ(device.calls[0].process, "Preferences");

    s = body(send(R"({"kind":"home"})"))["state"];
    EXPECT_EQ(s["foreground"], "home");
    EXPECT_TRUE(s["settings"].is_null());
    // Pid 301 is still running but was already taken in, so a refresh must not undo the home
    // press. Without that memory the app would jump back to the front at each refresh.
    EXPECT_EQ(state(session.refresh())["foreground"], "home") << "the same Settings app stays behind";

    s = body(send(R"({"kind":"tap","target":"com.apple.Preferences"})"))["state"];
    EXPECT_EQ(s["foreground"], "settings") << "its icon brings it back";

    // A pid of 0 means no such process; the display falls back to the home screen without a home
    // event.
    device.pids["Preferences"] = 0; // it ended
    EXPECT_EQ(state(session.refresh())["foreground"], "home");
}

} // namespace
