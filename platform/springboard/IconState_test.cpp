// The layout file: the default layout of a new device, reading what the file holds (forgiving
// what it can, refusing what is no layout), and saving it back.
#include "ApplicationIcon.h"
#include "IconState.h"
#include "IconStateFile.h"
#include "TestDevice.h"

#include "foundation/DeviceRoot.h"
#include "foundation/Set.h"

namespace springboard::test {
namespace {

class LayoutFile : public HomeScreenTest {};

// Checks the layout the fixture starts with, before the test loads anything, and then gathers the
// icons of pages, dock and folders to check each app among them.
TEST_F(LayoutFile, NewDeviceGetsTheDefaultLayoutOfItsVersion) {
    const HomeScreenSnapshot d = home.snapshot();
    EXPECT_EQ(d.systemVersion, TestDevice::version());
    EXPECT_EQ(home.layoutProblem(), "");
    ASSERT_EQ(d.pages.size(), 2u);
    std::vector<std::string> dock;
    for (const IconSnapshot& i : d.dock) dock.push_back(i.displayName);
    EXPECT_EQ(dock, (std::vector<std::string>{"Phone", "Safari", "Messages", "Mail"}));

    // The first place of the first page is where the default layouts differ: a modern release puts
    // a small widget there, an older one an app.
    const IconSnapshot& first = d.pages[0][0];
    if (home.isModern()) {
        EXPECT_EQ(first.kind, IconSnapshot::Kind::widget);
        EXPECT_EQ(first.identifier, "com.apple.weather.widget");
        EXPECT_EQ(first.gridSize, "small");
    } else {
        EXPECT_EQ(first, IconSnapshot::app("com.apple.Maps", "Maps"));
    }
    EXPECT_NE(folderNamed("Utilities"), nullptr);
    EXPECT_NE(folderNamed("Productivity"), nullptr);
    EXPECT_NE(folderNamed("Entertainment"), nullptr);
    EXPECT_EQ(objc::cast<ns::Set>(home.model().folders())->count(), 3u);
    // brief writes a folder as its name with its apps in brackets, so this one comparison settles
    // name, members and order.
    EXPECT_EQ(brief(folderNamed("Utilities")->folderIcon()->snapshot()),
              "Utilities[com.apple.calculator com.apple.compass com.apple.VoiceMemos]");

    // Every app has a name of its own (not its bundle identifier) and one to three shortcut items.
    std::vector<Ref<Icon>> all = home.root().icons();
    // The dock and the insides of folders are appended by hand. folders() scans the dock as well
    // as the pages, so apps of a docked folder would be counted too.
    all.insert(all.end(), home.root().dock().begin(), home.root().dock().end());
    for (const Ref<Folder>& f : home.root().folders())
        for (const Ref<Icon>& i : f->icons()) all.push_back(i);
    int apps = 0;
    for (const Ref<Icon>& i : all) {
        auto app = objc::cast<ApplicationIcon>(i);
        // The gathered list also holds folder icons, and whatever is not an app is passed over
        // without being counted.
        if (!app) continue;
        ++apps;
        EXPECT_NE(app->name(), app->bundleId());
        EXPECT_FALSE(app->name().empty());
        uint64_t n = objc::send<uint64_t>(app->shortcutItems(), "count");
        EXPECT_TRUE(n >= 1 && n <= 3) << app->bundleId() << " has " << n << " items";
    }
    // A lower bound lets apps be added to the default layout without touching this test, and it
    // fails if the casts above let nothing through, when the loop would have checked nothing.
    EXPECT_GE(apps, 25);
}

// Checks a round trip in two halves: the saved file is compared with the layout that was loaded,
// then read back and compared by shape. A mistake in writing that reading happens to undo still
// fails the first half.
TEST_F(LayoutFile, SavedLayoutReadsBackTheSame) {
    // Each inner array of a folder is one of its pages, so "Two pages" has t.b and t.c on the
    // first and t.d on the second.
    json page1 = {"t.a", folder("Two pages", {{"t.b", "t.c"}, {"t.d"}}), "t.e"};
    // Releases before 14.0 show no widgets, so the widget joins the page, and the expected shape,
    // just on modern ones.
    if (home.isModern())
        page1.push_back({{"elementType", "widget"},
                         {"gridSize", "medium"},
                         {"widgetIdentifier", "t.widget"},
                         {"containerBundleIdentifier", "t.a"}});
    load({page1, {"t.f"}}, {"t.g", folder("Docked", {{"t.h"}})});
    std::string before = shape();
    // In a shape " | " parts pages, "||" comes before the dock, "/" parts the pages of a folder,
    // and "w:" marks a widget by its widgetIdentifier.
    EXPECT_EQ(before, std::string("t.a Two pages[t.b t.c/t.d] t.e") + (home.isModern() ? " w:t.widget" : "") +
                          " | t.f || t.g Docked[t.h]");

    ASSERT_TRUE(home.saveLayout());
    ns::PropertyList::Result r = ns::PropertyList::readFile(TestDevice::get().layoutFile().string());
    ASSERT_TRUE(r.value) << r.error;
    EXPECT_TRUE(r.value->isEqual(toPlist({{"iconLists", {page1, {"t.f"}}},
                                          {"buttonBar", {"t.g", folder("Docked", {{"t.h"}})}}})
                                     .get()))
        << r.value->description();
    // Reading again replaces the layout in memory, so the shape compared next comes from the file
    // and not from what load left behind.
    home.reloadLayout();
    EXPECT_EQ(shape(), before);
}

// Runs a table of flawed layouts. Each must come out in its expected shape with no layout problem
// reported, which sets these flaws apart from the files that are set aside in the next test.
TEST_F(LayoutFile, ReadingForgivesWhatItCan) {
    json w = {{"elementType", "widget"}, {"gridSize", "huge"}, {"widgetIdentifier", "t.w"}};
    std::vector<std::string> many;
    // Makes t.100 to t.125, two more than the 24 places of a page.
    for (int i = 0; i < 26; ++i) many.push_back("t." + std::to_string(100 + i));
    struct Case {
        const char* what;
        std::vector<json> pages;
        json dock;
        std::string expected;
    };
    // Two cases depend on reading order. In the first, t.b is on the page and in the dock, and the
    // page wins because it is met first, leaving the dock empty. In the dock case t.1 to t.4 stay
    // and t.5 gets a new page after the one with t.a.
    const std::vector<Case> cases = {
        {"an app listed twice stands where it is first met", {{"t.a", "t.b", "t.a"}}, {"t.b"}, "t.a || t.b"},
        {"entries of the wrong type are skipped", {{"t.a", 7, json::array(), {{"x", 1}}, ""}, "not a page"},
         json::array(), "t.a ||"},
        {"a folder inside a folder gives up its apps", {json::array({folderOf("Out", json::array({json::array({"t.a", folder("In", {{"t.b"}})})}))})},
         json::array(), "Out[t.a t.b] ||"},
        {"an empty folder is dropped and so is an empty page", {{folder("Empty", {{}}), "t.a"}, json::array()},
         json::array(), "t.a ||"},
        {"a folder without a name is called Folder", {json::array({json{{"listType", "folder"}, {"iconLists", json::array({json::array({"t.a"})})}}})},
         json::array(), "Folder[t.a] ||"},
        {"a dock of more than four spills onto a last page", {{"t.a"}}, {"t.1", "t.2", "t.3", "t.4", "t.5"},
         "t.a | t.5 || t.1 t.2 t.3 t.4"},
        {"a widget of no known size is small; none before 14.0", {{w, "t.a"}}, json::array(),
         home.isModern() ? "w:t.w t.a ||" : "t.a ||"},
    };
    for (const Case& c : cases) {
        load(c.pages, c.dock);
        EXPECT_EQ(shape(), c.expected) << c.what;
        EXPECT_EQ(home.layoutProblem(), "") << c.what;
    }
    // An overfull page pushes what does not fit onto the next page.
    load({many, {"t.z"}});
    // Of the 26 apps, t.100 to t.123 fill the first page. The other two go in front of what the
    // second page already held, so t.124 is at 0, t.125 at 1 and t.z at 2.
    const HomeScreenSnapshot d = home.snapshot();
    ASSERT_EQ(d.pages.size(), 2u);
    EXPECT_EQ(d.pages[0].size(), 24u);
    EXPECT_EQ(brief(d.pages[1][0]), "t.124");
    EXPECT_EQ(brief(d.pages[1][2]), "t.z");
    if (home.isModern()) {
        // A shape does not tell a widget's size, so the fallback to small is read from the
        // snapshot. Older releases are left out because t.a would stand at this place.
        load({{w, "t.a", "t.b"}});
        EXPECT_EQ(home.snapshot().pages[0][0].gridSize, "small");
    }
}

// Puts one bad file after another in the layout's place. Each time the default layout must appear,
// a problem must be reported, and the bad bytes must have been moved to a file of their own.
TEST_F(LayoutFile, AFileThatIsNoLayoutIsKeptAsideAndTheDefaultUsed) {
    // Taken before the first load, while the home screen still shows the default layout.
    const std::string defaultShape = shape();
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The order of the cases matters, since a case's position gives the number expected on its
    // kept file. The first begins like a binary property list but has no valid body; the last
    // three are well-formed property lists with the wrong content.
    const std::vector<Case> cases = {
        {"garbage", std::string("bplist00\x01\x02 torn", 15)},
        {"empty file", ""},
        {"a property list that is an array", ns::PropertyList::serialize(toPlist({"t.a"}))},
        {"a dictionary without iconLists", ns::PropertyList::serialize(toPlist({{"buttonBar", {"t.a"}}}))},
        {"iconLists of the wrong type", ns::PropertyList::serialize(toPlist({{"iconLists", "t.a"}}))},
    };
    const fs::path file = TestDevice::get().layoutFile();
    // With an error code the iterator of a directory that does not exist is simply at its end,
    // where the other constructor would throw.
    std::error_code none;
    // Removes files kept by earlier tests or runs, which would shift the numbers expected below.
    // rfind from position 0 matches at the start of the name or not at all.
    for (const auto& e : fs::directory_iterator(file.parent_path(), none))
        if (e.path().filename().string().rfind(file.filename().string() + ".corrupt", 0) == 0) fs::remove(e.path());
    for (const Case& c : cases) {
        // A layout unlike the default goes in first. If the reload kept the old layout when the
        // file is bad, the shape would be that of t.a and the check would fail.
        load({{"t.a"}});
        { std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes; }
        // The stream above is a temporary that closes at the end of its statement, so the bytes
        // are in the file before it is read.
        home.reloadLayout();
        EXPECT_EQ(shape(), defaultShape) << c.what;
        EXPECT_NE(home.layoutProblem(), "") << c.what;
        // The bad file is moved, not copied, so the next start does not meet it again.
        EXPECT_FALSE(fs::exists(file)) << c.what;
        // Each bad file is kept beside the ones before: .corrupt, then .corrupt.1, .corrupt.2, …
        const size_t n = static_cast<size_t>(&c - cases.data());
        // n is the case's position, found from its address, which is why the loop takes the cases
        // by reference. Case 0 looks for .corrupt and case 2 for .corrupt.2.
        std::ifstream kept(file.string() + ".corrupt" + (n == 0 ? "" : "." + std::to_string(n)), std::ios::binary);
        // The extra parentheses keep this from being parsed as the declaration of a function.
        // Stream buffer iterators skip no white space, so the bytes come back exact.
        std::string keptBytes((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
        EXPECT_EQ(keptBytes, c.bytes) << c.what;
    }
}

// Changes the layout through the icon manager, saves, and then lists the directory, so that a
// temporary file left by the save would show up as a second name.
TEST_F(LayoutFile, SavingReplacesTheFileWholeAndLeavesNothingElse) {
    load({{"t.a", "t.b"}});
    // The recipient icon becomes the folder's first app and the grabbed one its second, as the
    // shape at the end shows.
    Ref<Folder> f = objc::cast<Folder>(objc::send<Id>(manager(), "createNewFolderFromRecipientIcon:grabbedIcon:",
                                                      icon("t.a"), icon("t.b")));
    ASSERT_TRUE(f);
    objc::send<void>(f, "setDisplayName:", ns::str("Games"));
    ASSERT_TRUE(home.saveLayout());
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(TestDevice::get().layoutFile().parent_path()))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"IconState.plist"});
    home.reloadLayout();
    EXPECT_EQ(shape(), "Games[t.a t.b] ||");
}

TEST_F(LayoutFile, FolderNamesOfEveryShapeSurviveASave) {
    // Covers no text at all, a very long name, right-to-left script, emoji joined into one,
    // percent signs that a format string would take as its own, a combining accent and a line
    // break. Names are compared as bytes, so normalizing the accent would fail too.
    const std::vector<std::string> names = {
        "", std::string(10000, 'n'), "\u0645\u062c\u0644\u062f \u0627\u0644\u0623\u0644\u0639\u0627\u0628",
        "\U0001F3AE Games \U0001F468\u200D\U0001F469\u200D\U0001F467", "Cancel", "\u2795 New folder",
        "50%@ off %n", "Caf\u00e9 \u0301", "two\nlines"};
    json page = json::array();
    // Each folder gets two apps of its own, such as t.0 and u.0. An app listed again is dropped
    // from its later place, so shared apps would leave the later folders empty, and empty folders
    // are dropped.
    for (size_t i = 0; i < names.size(); ++i)
        page.push_back(folder("x", {{"t." + std::to_string(i), "u." + std::to_string(i)}}));
    load({page});
    std::vector<Ref<Folder>> folders = home.root().folders();
    // Must hold before the loops below use one index for both folders and names.
    ASSERT_EQ(folders.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) objc::send<void>(folders[i], "setDisplayName:", ns::str(names[i]));
    ASSERT_TRUE(home.saveLayout());
    home.reloadLayout();
    // Fetched again because reading the layout builds new folders; the old list still holds the
    // ones renamed by hand and would pass whatever the file says.
    folders = home.root().folders();
    ASSERT_EQ(folders.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(folders[i]->name(), names[i]) << "folder " << i;
}

// An iOS 14 layout as a phone writes it, with keys and items the home screen does not use.
json ios14Layout() {
    // The stack has no widgetIdentifier of its own. The home screen shows it by its first element,
    // so it appears as t.clock.widget.
    const json stack = {{"iconType", "custom"},
                        {"gridSize", "medium"},
                        {"uniqueIdentifier", "STACK-1"},
                        {"allowsSuggestions", true},
                        {"elements", {{{"elementType", "widget"}, {"gridSize", "medium"}, {"widgetIdentifier", "t.clock.widget"},
                                       {"containerBundleIdentifier", "t.clock"}, {"uniqueIdentifier", "W-1"}},
                                      {{"elementType", "widget"}, {"gridSize", "medium"}, {"widgetIdentifier", "t.notes.widget"},
                                       {"containerBundleIdentifier", "t.notes"}, {"uniqueIdentifier", "W-2"}}}}};
    // The two names differ on purpose, so a save that wrote one in place of the other would be
    // noticed.
    const json work = {{"listType", "folder"},
                       {"displayName", "Work"},
                       {"defaultDisplayName", "Productivity"},
                       {"uniqueIdentifier", "FOLDER-1"},
                       {"listUniqueIdentifiers", json::array({"LIST-1"})},
                       {"iconLists", json::array({json::array({"t.c", "t.d"})})}};
    const json unknown = {{"iconType", "appClip"}, {"uniqueIdentifier", "CLIP-1"}};
    // Tests reach into the first page by position: 0 is the stack, 2 the folder Work, 3 the item
    // of unknown type. A new item in front of these would break them.
    return {{"buttonBar", json::array({"t.dock"})},
            {"iconLists", json::array({json::array({stack, "t.a", work, unknown, "t.b"}), json::array({"t.e"})})},
            {"ignored", json::array({"t.hidden"})},
            {"today", json::array({json{{"elementType", "widget"}, {"widgetIdentifier", "t.today"}}})},
            {"displayName", "Home"},
            {"listUniqueIdentifiers", json::array({"PAGE-1", "PAGE-2"})}};
}

// Writes the layout straight to the file, moves one app in and out of a folder with a save and a
// reload each time, and then compares the file with the original. Each round reads what the last
// one wrote, so a key lost once stays lost and is found at the end.
TEST_F(LayoutFile, AnIos14LayoutKeepsEveryKeyAndItemThroughMoves) {
    const json original = ios14Layout();
    fs::create_directories(TestDevice::get().layoutFile().parent_path());
    ASSERT_TRUE(ns::PropertyList::writeFileAtomically(TestDevice::get().layoutFile().string(), toPlist(original)));
    home.reloadLayout();
    ASSERT_EQ(home.layoutProblem(), "");
    if (home.isModern()) {
        // The app clip is missing from the shape though it is kept: a shape tells what is shown,
        // and the file is checked for the rest further down.
        EXPECT_EQ(shape(), "w:t.clock.widget t.a Work[t.c t.d] t.b | t.e || t.dock");
        const IconSnapshot tile = home.snapshot().pages[0][0];
        EXPECT_EQ(tile.gridSize, "medium");
        EXPECT_TRUE(tile.stack);
    } else {
        // An older release does not show the stack, but must still write it back, as the check of
        // the page's first item demands on either kind.
        EXPECT_EQ(shape(), "t.a Work[t.c t.d] t.b | t.e || t.dock");
    }

    Id manager = home.controller().iconManager();
    // The icon of the root folder is the destination that stands for the pages.
    Id rootIcon = objc::send<Id>(objc::send<Id>(manager, "rootFolder"), "icon");
    for (int k = 0; k < 10; ++k) {
        // Even rounds put t.e into Work and odd ones take it out. The last round is k = 9, so Work
        // ends with its own two apps, as the last check expects. The folder is looked up anew
        // because each reload replaces it.
        Id into = k % 2 == 0 ? folderNamed("Work")->icon() : rootIcon;
        objc::send<void>(manager, "addIcons:intoFolderIcon:openFolderOnFinish:complete:", ns::array({icon("t.e")}), into,
                         false, std::function<void()>());
        ASSERT_TRUE(home.saveLayout());
        home.reloadLayout();
    }
    ns::PropertyList::Result r = ns::PropertyList::readFile(TestDevice::get().layoutFile().string());
    ASSERT_TRUE(r.value) << r.error;
    auto top = objc::cast<ns::Dictionary>(r.value);
    for (const char* key : {"ignored", "today", "displayName", "listUniqueIdentifiers"})
        EXPECT_TRUE(top->objectForKey(key)->isEqual(toPlist(original[key]).get())) << key << ": " << r.value->description();
    // t.e comes back behind the items already on this page, so the original positions 0, 2 and 3
    // still hold.
    auto page = objc::cast<ns::Array>(objc::cast<ns::Array>(top->objectForKey("iconLists"))->objectAt(0));
    ASSERT_TRUE(page);
    // The stack whole, the unknown item where it stood, the folder with all its own keys.
    EXPECT_TRUE(page->objectAt(0)->isEqual(toPlist(original["iconLists"][0][0]).get())) << page->description();
    EXPECT_TRUE(page->objectAt(3)->isEqual(toPlist(original["iconLists"][0][3]).get())) << page->description();
    // Work is compared key by key, leaving out its iconLists; the number of its apps is checked at
    // the end.
    auto work = objc::cast<ns::Dictionary>(page->objectAt(2));
    ASSERT_TRUE(work) << page->description();
    for (const char* key : {"defaultDisplayName", "uniqueIdentifier", "listUniqueIdentifiers", "displayName"})
        EXPECT_TRUE(work->objectForKey(key)->isEqual(toPlist(original["iconLists"][0][2][key]).get())) << key;
    // "w:t.clock.widget " is 17 characters long. On older releases the length is 0 and two empty
    // strings are compared, so this checks modern ones alone.
    EXPECT_EQ(shape().substr(0, home.isModern() ? 17 : 0), home.isModern() ? "w:t.clock.widget " : "");
    EXPECT_EQ(folderNamed("Work")->icons().size(), 2u) << shape();
}

// Pages (and folder pages) holding only items the home screen does not show stay pages of their
// own where they stood, not shown, also when a move leaves a page with nothing else.
TEST_F(LayoutFile, APageOfOnlyUnknownItemsStaysItsOwnPageThroughMoves) {
    auto clip = [](const char* id) { return json{{"iconType", "appClip"}, {"uniqueIdentifier", id}}; };
    const json work = folderOf("Work", json::array({json::array({"t.c", "t.d"}), json::array({clip("CLIP-IN-FOLDER")})}));
    // Of these five pages the second and the last hold nothing that is shown, and the third holds
    // t.e beside an unknown item. Work has a second page of the same hidden kind.
    const json original = {{"buttonBar", json::array({"t.dock"})},
                           {"iconLists", json::array({json::array({"t.a", work}),
                                                      json::array({clip("CLIP-1"), clip("CLIP-2")}),
                                                      json::array({"t.e", clip("CLIP-3")}),
                                                      json::array({"t.f"}),
                                                      json::array({clip("CLIP-LAST")})})}};
    fs::create_directories(TestDevice::get().layoutFile().parent_path());
    ASSERT_TRUE(ns::PropertyList::writeFileAtomically(TestDevice::get().layoutFile().string(), toPlist(original)));
    home.reloadLayout();
    ASSERT_EQ(home.layoutProblem(), "");
    EXPECT_EQ(shape(), "t.a Work[t.c t.d] | t.e | t.f || t.dock") << "what shows nothing is not shown";
    // Reads the file at each call, so it gives the pages as the latest save left them, or null
    // when the file holds no dictionary.
    auto savedPages = [] {
        ns::PropertyList::Result r = ns::PropertyList::readFile(TestDevice::get().layoutFile().string());
        auto top = objc::cast<ns::Dictionary>(r.value);
        return top ? top->objectForKey("iconLists") : Id();
    };
    // A save without a move must already give back the pages as they were, hidden ones in place.
    ASSERT_TRUE(home.saveLayout());
    EXPECT_TRUE(savedPages()->isEqual(toPlist(original["iconLists"]).get())) << savedPages()->description();

    // Into Work on even moves, back onto the pages on odd ones.
    auto move = [&](const char* app, int k) {
        // Inside this function work is the live folder, hiding the JSON of the same name outside.
        // A failed assertion here leaves just this function, and the test goes on.
        Ref<Folder> work = folderNamed("Work");
        ASSERT_TRUE(work) << "move " << k << ": " << shape();
        Id into = k % 2 == 0 ? work->icon() : objc::send<Id>(objc::send<Id>(manager(), "rootFolder"), "icon");
        objc::send<void>(manager(), "addIcons:intoFolderIcon:openFolderOnFinish:complete:", ns::array({icon(app)}),
                         into, false, std::function<void()>());
    };
    // t.e goes into the folder and back, ten times: its page keeps its other item as a page of its own.
    for (int k = 0; k < 10; ++k) {
        move("t.e", k);
        ASSERT_TRUE(home.saveLayout());
        home.reloadLayout();
    }
    // t.e now stands at the end of the first page. The page it left shows nothing any more, so two
    // pages are shown where there were three.
    EXPECT_EQ(shape(), "t.a Work[t.c t.d] t.e | t.f || t.dock");
    const json expected = json::array({json::array({"t.a", work, "t.e"}),
                                       json::array({clip("CLIP-1"), clip("CLIP-2")}),
                                       json::array({clip("CLIP-3")}),
                                       json::array({"t.f"}),
                                       json::array({clip("CLIP-LAST")})});
    EXPECT_TRUE(savedPages()->isEqual(toPlist(expected).get())) << savedPages()->description();

    // The same moves without a reload between them: what a move leaves behind is kept in memory too.
    move("t.f", 0);
    move("t.f", 1);
    ASSERT_TRUE(home.saveLayout());
    // The page t.f stood on held nothing else, so it is gone, while the page t.e left remains
    // because of CLIP-3.
    const json afterF = json::array({json::array({"t.a", work, "t.e", "t.f"}),
                                     json::array({clip("CLIP-1"), clip("CLIP-2")}),
                                     json::array({clip("CLIP-3")}),
                                     json::array({clip("CLIP-LAST")})});
    EXPECT_TRUE(savedPages()->isEqual(toPlist(afterF).get())) << savedPages()->description();
}

// The save writes the model straight into the binary form; it must give the very bytes that
// the layout's objects give through the property-list writer, whatever the layout holds and
// however icons have moved since it was read. Each save writes again what the last one wrote of
// the pages and dock that have not changed, so every step is also a save after a change in one
// or two places.
TEST_F(LayoutFile, TheBinarySaveIsByteForByteTheLayoutsObjectsWritten) {
    json layout = ios14Layout();
    // One unknown item is used in several places: between two apps in a folder, in the dock, on a
    // page of its own, and on a folder page of its own.
    const json kept = {{"iconType", "appClip"}, {"uniqueIdentifier", "CLIP-2"}};
    // A name beyond ASCII makes the writer use the UTF-16 form of a string, which a binary
    // property list keeps apart from the ASCII form.
    layout["iconLists"][1].push_back(folderOf("Caf\u00e9 \U0001F3AE", {{"t.f", kept, "t.g"}, {"t.h"}}));
    layout["iconLists"][1].push_back(folderOf("Spare", {{"t.i"}}));
    layout["buttonBar"].push_back(kept);
    layout["iconLists"].push_back(json::array({kept})); // a page of nothing the home screen shows
    // back() is Spare here, the folder added last to this page, so Spare gets a second page that
    // shows nothing.
    layout["iconLists"][1].back()["iconLists"].push_back(json::array({kept}));
    fs::create_directories(TestDevice::get().layoutFile().parent_path());
    ASSERT_TRUE(ns::PropertyList::writeFileAtomically(TestDevice::get().layoutFile().string(), toPlist(layout)));
    home.reloadLayout();
    ASSERT_EQ(home.layoutProblem(), "");

    // Writes the same model both ways and compares. The direct writer answers an empty string when
    // it refuses, so that is ruled out first, with its error as the message.
    auto expectSameBytes = [&](const std::string& step) {
        SCOPED_TRACE(step);
        std::string error;
        const std::string direct = home.layoutWriter().write(home.root(), error);
        ASSERT_FALSE(direct.empty()) << error;
        EXPECT_EQ(direct, ns::PropertyList::serialize(IconState::encode(home.root())));
    };
    expectSameBytes("as read");
    // Nothing has changed since the call before, so the writer can repeat all it recorded and must
    // still give the same bytes.
    expectSameBytes("as read, again");
    Id rootIcon = objc::send<Id>(objc::send<Id>(manager(), "rootFolder"), "icon");
    // An empty destination means the pages. The order matters: t.f joins t.i in Spare, then t.i
    // leaves, so Spare is down to one app and is dissolved. Later t.dock leaves the dock, where
    // just the unknown item remains.
    const std::pair<const char*, const char*> moves[] = {{"t.e", "Work"}, {"t.f", "Spare"}, {"t.i", ""},
                                                         {"t.a", "Caf\u00e9 \U0001F3AE"}, {"t.h", ""}, {"t.e", ""},
                                                         {"t.dock", "Work"}, {"t.dock", ""}};
    for (const auto& [app, into] : moves) {
        // Looked up at each step, since a move can dissolve a folder.
        Id destination = *into ? folderNamed(into)->icon() : rootIcon;
        objc::send<void>(manager(), "addIcons:intoFolderIcon:openFolderOnFinish:complete:", ns::array({icon(app)}),
                         destination, false, std::function<void()>());
        expectSameBytes(std::string(app) + " into " + (*into ? into : "the pages"));
    }
    // Spare was left with one app, and went.
    EXPECT_EQ(folderNamed("Spare"), nullptr);
    ASSERT_NE(folderNamed("Caf\u00e9 \U0001F3AE"), nullptr);
    objc::send<void>(folderNamed("Caf\u00e9 \U0001F3AE"), "setDisplayName:", ns::str(""));
    expectSameBytes("a folder renamed to nothing");
    ASSERT_TRUE(home.saveLayout());
    // Held across the reload so that its retain count can be read afterwards: 1 means that this
    // reference alone is left.
    Ref<Folder> readBefore = folderNamed("Work");
    ASSERT_NE(readBefore, nullptr);
    home.reloadLayout();
    EXPECT_EQ(readBefore->retainCount(), 1) << "the layout read again lets the old one go, what the last save recorded of it too";
    expectSameBytes("saved and read again");

    // What the writer refuses, the save refuses too, and the file stays as it was.
    const std::string before = ns::PropertyList::readFile(TestDevice::get().layoutFile().string()).value->description();
    ASSERT_NE(folderNamed("Work"), nullptr);
    // The length is given because a plain C string would end at the NUL and the name would be just
    // "W".
    objc::send<void>(folderNamed("Work"), "setDisplayName:", ns::str(std::string("W\0rk", 4)));
    std::string error;
    EXPECT_EQ(home.layoutWriter().write(home.root(), error), "");
    EXPECT_NE(error.find("NUL"), std::string::npos) << error;
    // The property-list writer refuses the same name in the same way, so the two ways agree on
    // failure too.
    EXPECT_EQ(ns::PropertyList::serialize(IconState::encode(home.root())), "");
    EXPECT_FALSE(home.saveLayout());
    EXPECT_EQ(ns::PropertyList::readFile(TestDevice::get().layoutFile().string()).value->description(), before);
    // The folder can be found just by its present four-byte name. The check that follows shows
    // that a refused write leaves nothing behind that would spoil the next one.
    objc::send<void>(folderNamed(std::string("W\0rk", 4)), "setDisplayName:", ns::str("Work"));
    expectSameBytes("named again after the refusal");
    // What the pages hold beside the icons changes alone.
    ASSERT_FALSE(home.root().keptItems().empty());
    // No icon moves here, so a writer that noticed changes of icons alone would repeat the old
    // pages with the unknown items still in them.
    home.root().setKeptItems({});
    expectSameBytes("the pages' unknown items gone");
}

TEST_F(LayoutFile, InstalledAppsTheFileDoesNotNameStandAtTheEndOfTheLastPage) {
    // Makes the least that counts as an installed app: a bundle directory under Applications with
    // an Info.plist.
    auto install = [](const std::string& id, const std::string& name) {
        const fs::path bundle = TestDevice::get().root / "Applications" / (name + ".app");
        fs::create_directories(bundle);
        ASSERT_TRUE(ns::PropertyList::writeFileAtomically(
            (bundle / "Info.plist").string(), AppCatalog::infoPlist({id, name, {{"t.item", "Item"}}})));
    };
    // Three cases in one: the file does not name t.new, lists t.hidden as ignored, and already
    // places t.a. Just the first may be added.
    install("t.new", "New");
    install("t.hidden", "Hidden");
    install("t.a", "A");
    std::vector<std::string> full;
    for (int i = 0; i < 24; ++i) full.push_back("t." + std::to_string(100 + i));
    fs::create_directories(TestDevice::get().layoutFile().parent_path());
    ASSERT_TRUE(ns::PropertyList::writeFileAtomically(
        TestDevice::get().layoutFile().string(),
        toPlist({{"iconLists", json::array({json::array({"t.a"}), json::array({"t.b"})})},
                 {"buttonBar", json::array()},
                 {"ignored", json::array({"t.hidden"})}})));
    home.reloadLayout();
    EXPECT_EQ(shape(), "t.a | t.b t.new ||");
    EXPECT_EQ(objc::cast<ApplicationIcon>(icon("t.new"))->name(), "New");

    load({{"t.a"}, full});
    EXPECT_EQ(home.snapshot().pages.size(), 3u) << "a full last page gets a new one";
    // The loaded layout has no ignored list, so t.hidden is added as well and stands before t.new,
    // which is why t.new is at 1.
    EXPECT_EQ(brief(home.snapshot().pages[2][1]), "t.new");
    // The device directory is shared with other tests, whose layouts would otherwise gain these
    // apps.
    fs::remove_all(TestDevice::get().root / "Applications");
}

// An app linked into /Applications is read where the device's link leads: from elsewhere on the
// device, never from this machine's files (a host path names nothing on the device).
TEST_F(LayoutFile, AnInstalledAppIsReadThroughTheDevicesLinksOnly) {
    const fs::path apps = TestDevice::get().root / "Applications";
    auto writeApp = [](const fs::path& bundle, const std::string& id) {
        fs::create_directories(bundle);
        ASSERT_TRUE(ns::PropertyList::writeFileAtomically((bundle / "Info.plist").string(),
                                                          AppCatalog::infoPlist({id, "App", {}})));
    };
    writeApp(TestDevice::get().root / "Library" / "Shared" / "Linked.app", "t.linked");
    // A second directory tree outside the device's root, standing for the files of the machine
    // that runs the test.
    const ns::test::TemporaryDeviceRoot elsewhere("iconstate-host", ns::test::TemporaryDeviceRoot::ProcessRoot::Leave);
    writeApp(elsewhere.path("/Outside.app"), "t.outside");
    fs::create_directories(apps);
    // The target is a path as the device sees it. Followed from the device's root it leads to the
    // bundle written above; followed by the host it would lead to the host's own /Library.
    fs::create_symlink("/Library/Shared/Linked.app", apps / "Linked.app");
    // This target is a full host path. Taken from the device's root it names nothing, so t.outside
    // must not appear.
    fs::create_symlink(elsewhere.path("/Outside.app"), apps / "Outside.app");

    load({{"t.a"}});
    EXPECT_EQ(shape(), "t.a t.linked ||");
    fs::remove_all(apps);
    // Removing the links leaves their targets alone, so the linked bundle is removed separately.
    fs::remove_all(TestDevice::get().root / "Library" / "Shared");
}

TEST(LayoutFileWithoutDevice, NothingIsReadOrWrittenOutsideADevice) {
    TestDevice::get();
    ns::DeviceRoot::setRoot("");
    // Clearing the root may still leave one that the environment names; the test then has nothing
    // to check and is skipped.
    bool noRoot = ns::DeviceRoot::root().empty();
    std::string path = IconStateFile::hostPath();
    bool wrote = IconStateFile::write(toPlist({{"iconLists", json::array()}}));
    // The root is put back before any check or skip, since a skip returns at once and later tests
    // would run without a device.
    ns::DeviceRoot::setRoot(TestDevice::get().root.string());
    if (!noRoot) GTEST_SKIP() << "the environment names a device root";
    EXPECT_EQ(path, "");
    EXPECT_FALSE(wrote);
}

} // namespace
} // namespace springboard::test
