// The icon manager's operations and the host's folder rules, reached through the runtime as an
// injected library reaches them.
#include "ApplicationIcon.h"
#include "FolderIcon.h"
#include "TestDevice.h"

#include "foundation/Set.h"

namespace springboard::test {
namespace {

class IconManagerTest : public HomeScreenTest {
protected:
    // Wraps one icon in an array, as the selector expects. Without done the function is empty and
    // the manager queues nothing.
    void addIcons(const Id& what, const Id& folderIcon, std::function<void()> done = {}) {
        objc::send<void>(manager(), "addIcons:intoFolderIcon:openFolderOnFinish:complete:", ns::array({what}),
                         folderIcon, false, std::move(done));
    }
    Id rootIcon() const { return objc::send<Id>(objc::send<Id>(manager(), "rootFolder"), "icon"); }
    size_t folderCount() const { return objc::cast<ns::Set>(home.model().folders())->count(); }
};

// A replacement that leaves one-app folders alone, as the library installs it.
void keepFolder(objc::Object*, objc::Sel, Id, Id, bool) {}
// Handed to ScopedHook together with keepFolder. No test here calls through it, so the host's
// dissolving does not run while the hook is in place.
void (*previousReplace)(objc::Object*, objc::Sel, Id, Id, bool) = nullptr;

TEST_F(IconManagerTest, SelectorsFollowTheSystemVersion) {
    const bool modern = home.isModern();
    struct Case {
        Id receiver;
        const char* selector;
        bool answersFrom14;
        bool answersBelow14;
    };
    load({{"t.a"}});
    Id view = iconView("t.a");
    // Rows cover selectors that differ at 14.0 or not at all. One that arrives at another version,
    // such as replaceFolderIcon:byContainedIcon:animated:, has no row, since the two flags could
    // not describe it.
    const std::vector<Case> cases = {
        {view, "applicationBundleIdentifierForShortcuts", true, false},
        {view, "applicationBundleIdentifier", false, true},
        {icon("t.a"), "parentFolderIcon", false, true},
        {manager(), "addNewIconsToDesignatedLocations:saveIconState:", true, false},
        {manager(), "addNewIconToDesignatedLocation:animate:scrollToList:saveIconState:", false, true},
        {manager(), "addIcons:intoFolderIcon:openFolderOnFinish:complete:", true, true},
        {view, "applicationShortcutItems", true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(objc::respondsTo(c.receiver, c.selector), modern ? c.answersFrom14 : c.answersBelow14)
            << c.selector << " on " << TestDevice::version();
    EXPECT_TRUE(objc::respondsTo(objc::getClass("SBIconView"), "activateShortcut:withBundleIdentifier:forIconView:"));
}

TEST_F(IconManagerTest, EveryIconKnowsTheFolderThatHoldsIt) {
    load({{"t.a", folder("Work", {{"t.b", "t.c"}})}, {{{"elementType", "widget"}, {"widgetIdentifier", "t.w"}}}},
         {"t.d"});
    Id root = objc::send<Id>(manager(), "rootFolder");
    EXPECT_EQ(root.get(), objc::send<Id>(manager(), "rootFolder").get()) << "the same root folder each time";
    Ref<Folder> work = folderNamed("Work");
    struct Case {
        const char* target;
        Id holder;
    };
    // The dock's t.d and the folder Work itself both answer the root; t.b, inside Work, answers
    // Work.
    for (const Case& c : std::vector<Case>{{"t.a", root}, {"t.b", work}, {"t.d", root}, {"Work", root}}) {
        Id view = iconView(c.target);
        // The way up from an icon view: its superview is the list view, whose model names the
        // folder.
        Id model = objc::send<Id>(objc::send<Id>(view, "superview"), "model");
        EXPECT_EQ(objc::send<Id>(model, "folder").get(), c.holder.get()) << c.target;
        if (!home.isModern()) {
            // Below 14.0 the icon answers directly, and the result must agree with the way through
            // the views.
            EXPECT_EQ(objc::send<Id>(icon(c.target), "parentFolderIcon").get(),
                      objc::send<Id>(c.holder, "icon").get())
                << c.target;
        }
    }
    // Bundle identifiers for shortcuts: apps only.
    const char* sel = home.isModern() ? "applicationBundleIdentifierForShortcuts" : "applicationBundleIdentifier";
    EXPECT_TRUE(ns::equals(objc::send<Id>(iconView("t.b"), sel), "t.b"));
    EXPECT_EQ(objc::send<Id>(iconView("Work"), sel), nullptr);
    EXPECT_EQ(objc::send<Id>(iconView("Work"), "applicationShortcutItems"), nullptr);
    if (home.isModern()) {
        EXPECT_EQ(objc::send<Id>(iconView("widget:t.w"), sel), nullptr);
    }
}

TEST_F(IconManagerTest, MovingIntoAFolderHappensAtOnceAndTheCompletionRunsLater) {
    load({{"t.a", "t.b", folder("Work", {{"t.c", "t.d"}})}});
    bool done = false;
    addIcons(icon("t.a"), folderNamed("Work")->icon(), [&] { done = true; });
    EXPECT_EQ(shape(), "t.b Work[t.c t.d t.a] ||");
    EXPECT_FALSE(done) << "the completion waits for the main queue";
    EXPECT_TRUE(runUntil([&] { return done; })) << "the completion never ran";

    // The root folder's icon means the pages: the app goes to the first free place.
    done = false;
    addIcons(icon("t.c"), rootIcon(), [&] { done = true; });
    // t.c leaves t.d and t.a behind; with two apps still in the folder, the folder rules do not
    // act.
    EXPECT_EQ(shape(), "t.b Work[t.d t.a] t.c ||");
    EXPECT_TRUE(runUntil([&] { return done; }));
}

// Each case starts from t.a, Two[t.b t.c] and One[t.d]. Moving t.b out leaves Two with one app:
// the host puts t.c in the folder's place, giving t.a t.c One[t.d] t.b, while keepFolder leaves
// Two[t.c] standing. Moving t.d empties One, which the manager removes without sending the replace
// message, so the hook makes no difference there.
TEST_F(IconManagerTest, FolderRules) {
    struct Case {
        const char* what;
        bool libraryKeepsFolders;
        const char* moved;
        const char* into; // folder name, or "" for the pages
        std::string expected;
        size_t folders;
    };
    const std::vector<Case> cases = {
        {"a folder left with one app dissolves into it", false, "t.b", "", "t.a t.c t.b ||", 0},
        {"unless the replacement keeps it", true, "t.b", "", "t.a Two[t.c] t.b ||", 1},
        {"an emptied folder disappears", false, "t.d", "Two", "t.a Two[t.b t.c t.d] ||", 1},
        {"also with the replacement", true, "t.d", "Two", "t.a Two[t.b t.c t.d] ||", 1},
    };
    for (const Case& c : cases) {
        load({{"t.a", folder("Two", {{"t.b", "t.c"}}), folder("One", {{"t.d"}})}});
        // Declared inside the loop, so a hook set for one case is destroyed before the next one
        // loads its layout.
        std::optional<ScopedHook> hook;
        if (c.libraryKeepsFolders)
            hook.emplace("SBHIconManager", "replaceFolderIcon:byContainedIcon:animated:", &keepFolder, &previousReplace);
        bool done = false;
        addIcons(icon(c.moved), *c.into ? folderNamed(c.into)->icon() : rootIcon(), [&] { done = true; });
        EXPECT_TRUE(runUntil([&] { return done; })) << c.what;
        // One holds a single app from the start and still stays: the rules run when a folder
        // changes, not when a layout is loaded. The nine characters erased are the leading space
        // and One[t.d].
        std::string s = shape();
        // "One" is still there in the first two cases; leave it out of the comparison.
        if (auto at = s.find(" One[t.d]"); at != std::string::npos) s.erase(at, 9);
        EXPECT_EQ(s, c.expected) << c.what;
        // One adds a folder to the count unless moving t.d emptied it: the first case expects 0 +
        // 1, the third 1 + 0.
        EXPECT_EQ(folderCount(), c.folders + (std::string(c.moved) == "t.d" ? 0 : 1)) << c.what;
    }
}

TEST_F(IconManagerTest, NothingMovesIntoAFolderThatHasGone) {
    load({{"t.a", folder("Gone", {{"t.b"}}), "t.c"}});
    Ref<Folder> gone = folderNamed("Gone");
    // Taken while the folder still stands, since a removed folder no longer gives its icon.
    Id goneIcon = gone->icon();
    addIcons(icon("t.b"), rootIcon());
    ASSERT_EQ(folderNamed("Gone"), nullptr);
    bool done = false;
    // The held icon leads to a folder the model does not list, so the manager finds no destination
    // and skips the move before t.a is taken from the page.
    addIcons(icon("t.a"), goneIcon, [&] { done = true; });
    EXPECT_TRUE(runUntil([&] { return done; })) << "the completion still runs";
    EXPECT_EQ(shape(), "t.a t.c t.b ||") << "the app was not lost into the folder";
    EXPECT_EQ(gone->icon(), nullptr);
    EXPECT_TRUE(ns::equals(objc::send<Id>(gone, "displayName"), "Gone")) << "a held folder still answers";
}

TEST_F(IconManagerTest, ANewFolderTakesTheAppsPlace) {
    load({{"t.a", "t.b", "t.c"}});
    // The host's own rule dissolves a folder made from one app at once.
    Id f = objc::send<Id>(manager(), "createNewFolderFromRecipientIcon:grabbedIcon:", icon("t.b"), Id());
    // The folder was dissolved during the call, yet the caller still gets the object.
    ASSERT_TRUE(f);
    EXPECT_EQ(shape(), "t.a t.b t.c ||");
    EXPECT_EQ(folderCount(), 0u);

    // From here on one-app folders stay, so the same call now shows where the new folder stands.
    ScopedHook hook("SBHIconManager", "replaceFolderIcon:byContainedIcon:animated:", &keepFolder, &previousReplace);
    f = objc::send<Id>(manager(), "createNewFolderFromRecipientIcon:grabbedIcon:", icon("t.b"), Id());
    ASSERT_TRUE(objc::isKindOf(f, "SBFolder"));
    EXPECT_EQ(shape(), "t.a Folder[t.b] t.c ||");
    objc::send<void>(f, "setDisplayName:", ns::str("Games"));
    EXPECT_EQ(shape(), "t.a Games[t.b] t.c ||");
    EXPECT_TRUE(objc::cast<ns::Set>(home.model().folders())->containsObject(f));

    Id two = objc::send<Id>(manager(), "createNewFolderFromRecipientIcon:grabbedIcon:", icon("t.c"), icon("t.a"));
    // The folder takes the place of t.c, the recipient, which comes first in it; t.a, the grabbed
    // app, leaves the page and follows.
    EXPECT_EQ(shape(), "Games[t.b] Folder[t.c t.a] ||");
    // A folder's icon is not an app icon, so the call returns none and makes nothing.
    EXPECT_EQ(objc::send<Id>(manager(), "createNewFolderFromRecipientIcon:grabbedIcon:", objc::send<Id>(two, "icon"),
                             Id()),
              nullptr)
        << "folders do not go into folders";
}

TEST_F(IconManagerTest, PlacingANewIconPutsItAtTheFirstFreePlaceAndSaves) {
    // Twenty-four apps fill the first page and t.a stands alone on the second, so the first free
    // place is index 1 of the second page.
    json full = json::array();
    for (int i = 0; i < 24; ++i) full.push_back("p." + std::to_string(i));
    load({full, {"t.a"}});
    Ref<Icon> fresh = ApplicationIcon::make({"t.new", "New", {}});
    Id already = icon("t.a");
    // From 14.0 the array also carries t.a, which must not be placed twice; below that the
    // selector takes a single icon.
    if (home.isModern())
        objc::send<void>(manager(), "addNewIconsToDesignatedLocations:saveIconState:", ns::array({fresh, already}),
                         true);
    else
        objc::send<void>(manager(), "addNewIconToDesignatedLocation:animate:scrollToList:saveIconState:", Id(fresh),
                         false, false, true);
    const std::vector<IconSnapshot::List> pages = home.snapshot().pages;
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(brief(pages[1][1]), "t.new");
    EXPECT_EQ(pages[1].size(), 2u) << "an icon that stands somewhere stays there";
    ASSERT_TRUE(fs::exists(TestDevice::get().layoutFile())) << "the layout was saved";
    // Reloading checks the layout that was saved, not the one in memory.
    home.reloadLayout();
    EXPECT_EQ(brief(home.snapshot().pages[1][1]), "t.new");
}

TEST_F(IconManagerTest, TheHostActivatesItemsThatHaveAType) {
    Id view = iconView("com.apple.Maps");
    Id items = objc::send<Id>(view, "applicationShortcutItems");
    ASSERT_GT(objc::send<uint64_t>(items, "count"), 0u);
    Id typed = objc::send<Id>(items, "objectAtIndex:", uint64_t{0});
    // An item with no type set and one with an empty type get the same refusal, since the manager
    // accepts an item only if the text of its type is not empty.
    Id untyped = objc::send<Id>(objc::getClass("SBSApplicationShortcutItem"), "new");
    Id emptyType = objc::send<Id>(objc::getClass("SBSApplicationShortcutItem"), "new");
    objc::send<void>(emptyType, "setType:", ns::str(""));
    const char* sel = "iconView:shouldActivateApplicationShortcutItem:atIndex:";
    EXPECT_TRUE(objc::send<bool>(manager(), sel, view, typed, int64_t{0}));
    EXPECT_FALSE(objc::send<bool>(manager(), sel, view, untyped, int64_t{0}));
    EXPECT_FALSE(objc::send<bool>(manager(), sel, view, emptyType, int64_t{0}));
    EXPECT_FALSE(objc::send<bool>(manager(), sel, view, Id(), int64_t{0}));
}

} // namespace
} // namespace springboard::test
