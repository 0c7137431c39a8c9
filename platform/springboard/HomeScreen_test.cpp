// The context-menu road as a driver walks it: long-press, the rows the host builds through the
// runtime (so replacements installed by a library take part), and choosing a row.
#include "TestDevice.h"

#include "uikit/AlertDriver.h"

namespace springboard::test {
namespace {

class Menu : public HomeScreenTest {};

template <class Entries> std::vector<std::string> titles(const Entries& list) {
    std::vector<std::string> out;
    for (const auto& e : list) out.push_back(e.title.value_or("<none>"));
    return out;
}

// Replacements in the manner of an injected library.
Id (*previousItems)(objc::Object*, objc::Sel) = nullptr;
// Calls the host's method first and adds to a mutable copy, so the host's own array isn't changed.
// A host answer of none becomes an empty list, which lets a folder gain the row too. The new item
// gets a title and a type but no bundle identifier.
Id itemsWithExtra(objc::Object* self, objc::Sel s) {
    Id host = previousItems(self, s);
    auto list = host ? objc::send<Id>(host, "mutableCopy") : Id(ns::mutableArray());
    Id item = objc::send<Id>(objc::getClass("SBSApplicationShortcutItem"), "new");
    objc::send<void>(item, "setLocalizedTitle:", ns::str("Extra"));
    objc::send<void>(item, "setType:", ns::str("ExtraType"));
    objc::send<void>(list, "addObject:", item);
    return list;
}

Id (*previousInit)(objc::Object*, objc::Sel, Id, Id, Id) = nullptr;
// Passes a row's arguments on unchanged, except that the title "Extra" gets a marker string in
// place of its image.
Id initWithMarker(objc::Object* self, objc::Sel s, Id title, Id subtitle, Id image) {
    Id marker = ns::equals(title, "Extra") ? Id(ns::str("marker image")) : image;
    return previousInit(self, s, title, subtitle, marker);
}

void (*previousActivate)(objc::Object*, objc::Sel, Id, Id, Id) = nullptr;
std::vector<std::string> activatedByReplacement;
// Records the call, then forwards it unless the type is ExtraType. The host therefore launches
// nothing for the extra item, and tapMenu() reports null for it.
void activateRecorded(objc::Object* self, objc::Sel s, Id item, Id bundleId, Id view) {
    activatedByReplacement.push_back(ns::text(objc::send<Id>(item, "type")) + " " + ns::text(bundleId));
    if (!ns::equals(objc::send<Id>(item, "type"), "ExtraType")) previousActivate(self, s, item, bundleId, view);
}

// Filled in by the hook but not called: refuseAll answers without asking the host.
bool (*previousShould)(objc::Object*, objc::Sel, Id, Id, int64_t) = nullptr;
bool refuseAll(objc::Object*, objc::Sel, Id, Id, int64_t) { return false; }

TEST_F(Menu, LongPressShowsTheItemsThenTheHostsOwnRows) {
    MenuSnapshot m = home.longPress("com.apple.mobilenotes");
    EXPECT_EQ(m.icon, IconSnapshot::app("com.apple.mobilenotes", "Notes"));
    EXPECT_EQ(titles(m.items), (std::vector<std::string>{"New Note", "New Checklist", "New Photo"}));
    EXPECT_EQ(m.items[0].type, "com.apple.notes.new-note");
    EXPECT_EQ(m.items[0].bundleIdentifierToLaunch, "com.apple.mobilenotes");
    // The host's own rows are worded as the system version words them.
    const std::string removeApp = home.isModern() ? "Remove App" : "Delete App";
    EXPECT_EQ(titles(m.rows),
              (std::vector<std::string>{"New Note", "New Checklist", "New Photo", "Edit Home Screen", removeApp}));
    EXPECT_EQ(m.rows[0], (MenuSnapshot::Row{"New Note", std::nullopt, ui::ImageSnapshot()}));
    EXPECT_EQ(home.snapshot().menu, m);

    MenuSnapshot f = home.longPress("Utilities");
    EXPECT_EQ(f.icon->kind, IconSnapshot::Kind::folder);
    EXPECT_TRUE(f.items.empty());
    EXPECT_EQ(titles(f.rows), std::vector<std::string>{"Edit Home Screen"});
    if (home.isModern()) {
        MenuSnapshot w = home.longPress("widget:com.apple.weather.widget");
        EXPECT_EQ(w.icon->kind, IconSnapshot::Kind::widget);
        EXPECT_EQ(titles(w.rows), std::vector<std::string>{"Edit Home Screen"});
    }
}

TEST_F(Menu, ReplacementsTakePartInBuildingTheMenu) {
    ScopedHook items("SBIconView", "applicationShortcutItems", &itemsWithExtra, &previousItems);
    ScopedHook rows("_UIContextMenuActionView", "initWithTitle:subtitle:image:", &initWithMarker, &previousInit);
    MenuSnapshot m = home.longPress("com.apple.mobilecal");
    EXPECT_EQ(titles(m.items), (std::vector<std::string>{"Add Event", "Extra"}));
    EXPECT_EQ(m.items[1].bundleIdentifierToLaunch, std::nullopt);
    EXPECT_EQ(titles(m.rows), (std::vector<std::string>{"Add Event", "Extra", "Edit Home Screen",
                                                         home.release().removeTitle}));
    EXPECT_EQ(m.rows[1].image.kind, ui::ImageSnapshot::Kind::other);
    EXPECT_EQ(m.rows[1].image.description, "marker image");
    EXPECT_EQ(m.rows[0].image.kind, ui::ImageSnapshot::Kind::none);
    // A host list of none, as a folder's, still gets what the replacement adds.
    EXPECT_EQ(titles(home.longPress("Utilities").rows), (std::vector<std::string>{"Extra", "Edit Home Screen"}));
}

TEST_F(Menu, ChoosingAnItemAsksTheManagerThenActivatesThroughTheClass) {
    home.longPress("com.apple.Maps");
    MenuChoice r = home.tapMenu("Search Nearby");
    EXPECT_EQ(r.kind, MenuChoice::Kind::shortcut);
    EXPECT_TRUE(r.accepted);
    EXPECT_EQ(r.launched, "launched com.apple.Maps with com.apple.Maps.search-nearby");
    EXPECT_FALSE(home.menuIsOpen());
    EXPECT_EQ(home.snapshot().menu, std::nullopt);

    {
        ScopedHook items("SBIconView", "applicationShortcutItems", &itemsWithExtra, &previousItems);
        ScopedHook activate("SBIconView", "activateShortcut:withBundleIdentifier:forIconView:", &activateRecorded,
                            &previousActivate, true);
        activatedByReplacement.clear();
        home.longPress("com.apple.Maps");
        r = home.tapMenu("Extra");
        EXPECT_TRUE(r.accepted);
        EXPECT_EQ(r.launched, std::nullopt);
        EXPECT_EQ(activatedByReplacement, std::vector<std::string>{"ExtraType com.apple.Maps"});
    }
    {
        ScopedHook should("SBHIconManager", "iconView:shouldActivateApplicationShortcutItem:atIndex:", &refuseAll,
                          &previousShould);
        home.longPress("com.apple.Maps");
        r = home.tapMenu("Search Nearby");
        EXPECT_FALSE(r.accepted);
        EXPECT_EQ(r.launched, std::nullopt);
    }
}

// Icon views stand where the screen draws their icons (the notched phone by default): a page's
// grid below the status bar, with a widget taking its cells from 14.0; the dock's even shares; an
// open folder's grid in the middle of the screen.
TEST_F(Menu, IconViewsStandWhereTheScreenDrawsTheirIcons) {
    json widget = {{"elementType", "widget"}, {"gridSize", "small"}, {"widgetIdentifier", "t.w"}};
    // The widget is the second item, so from 14.0 it covers columns 1 and 2 of rows 0 and 1. t.b
    // takes column 3, t.c starts row 1, and t.d has to skip to column 3 of that row. Without the
    // widget, t.a to t.d fill row 0 and t.e starts row 1.
    load({{"t.a", widget, "t.b", "t.c", "t.d", "t.e", folder("Work", {{"t.h", "t.i"}})}}, {"t.f", "t.g"});
    struct Case {
        const char* target;
        ui::CGRect modern, before14; // before 14.0 the widget is not shown and takes no cells
    };
    // On a 390-point screen a page column is (390 - 2 * 20) / 4 = 87.5 wide, so t.a stands at 20 +
    // (87.5 - 76) / 2 = 25.75 and t.d, three columns on, at 288.25. The dock has 346 points
    // inside; two icons leave (346 - 152) / 2 = 97 each, so t.f stands at 12 + 10 + 48.5 = 70.5.
    // In the folder, t.i stands at 35 + 8 + 101.33 + 12.67 = 157.
    const std::vector<Case> cases = {
        {"t.a", ui::CGRectMake(25.75, 58, 76, 79), ui::CGRectMake(25.75, 58, 76, 79)},
        {"t.d", ui::CGRectMake(288.25, 151, 76, 79), ui::CGRectMake(288.25, 58, 76, 79)},
        {"t.e", ui::CGRectMake(25.75, 244, 76, 79), ui::CGRectMake(25.75, 151, 76, 79)},
        {"t.f", ui::CGRectMake(70.5, 744, 76, 60), ui::CGRectMake(70.5, 744, 76, 60)},
        {"t.g", ui::CGRectMake(243.5, 744, 76, 60), ui::CGRectMake(243.5, 744, 76, 60)},
        {"t.i", ui::CGRectMake(157, 231, 76, 79), ui::CGRectMake(157, 231, 76, 79)},
    };
    for (const Case& c : cases) {
        auto view = objc::cast<ui::View>(iconView(c.target));
        // The screen position combines the list view's frame with the icon view's, so a mistake in
        // either one shows.
        EXPECT_EQ(view->rectOnScreen(view->bounds()), home.isModern() ? c.modern : c.before14) << c.target;
    }
}

// While its menu is open the icon view stands in the home screen's window, and it stays there
// until what its row queued has run (a sheet presented then can point at it); then it goes.
bool iconViewWasOnScreen = false;
void (*previousActivateForScreen)(objc::Object*, objc::Sel, Id, Id, Id) = nullptr;
// Takes the place of the host's activation and only queues a check, which runs after tapMenu() has
// returned. A non-null window means the view is still attached.
void activateLookingAtTheScreen(objc::Object*, objc::Sel, Id, Id, Id view) {
    ns::dispatchAsyncMain([view] { iconViewWasOnScreen = objc::send<Id>(view, "window") != nullptr; });
}

TEST_F(Menu, TheMenusIconStandsOnTheScreenUntilWhatItsRowQueuedHasRun) {
    ScopedHook activate("SBIconView", "activateShortcut:withBundleIdentifier:forIconView:", &activateLookingAtTheScreen,
                        &previousActivateForScreen, true);
    iconViewWasOnScreen = false;
    home.longPress("com.apple.Maps");
    home.tapMenu("Search Nearby");
    ASSERT_TRUE(runUntil([] { return iconViewWasOnScreen; })) << "the icon had left the screen";
    // A count of zero means nothing holds the view any longer, neither the window nor the menu.
    EXPECT_TRUE(runUntil([] { return objc::getClass("SBIconView")->liveInstanceCount() == 0; }))
        << "then it goes with the menu";
}

TEST_F(Menu, HostActionsDoWhatTheySay) {
    home.longPress("Utilities");
    EXPECT_EQ(home.tapMenu("Edit Home Screen").kind, MenuChoice::Kind::editHomeScreen);
    EXPECT_TRUE(home.isEditing()) << "Edit Home Screen starts jiggle mode";
    home.setEditing(false);

    // Removing asks first, in the words of the release; Cancel keeps the app.
    const bool library = home.release().appLibrary;
    const std::string asked = library ? "Remove \u201cCompass\u201d?" : "Delete \u201cCompass\u201d?";
    const std::vector<std::string> buttons = library ? std::vector<std::string>{"Delete App", "Move to App Library", "Cancel"}
                                                     : std::vector<std::string>{"Cancel", "Delete"};
    for (const std::string& press : {std::string("Cancel"), buttons[library ? 0 : 1]}) {
        home.longPress("com.apple.compass");
        MenuChoice r = home.tapMenu(home.release().removeTitle);
        EXPECT_EQ(r.kind, MenuChoice::Kind::removeApp);
        EXPECT_EQ(r.alert, asked);
        EXPECT_NO_THROW(home.findIcon("com.apple.compass")) << "nothing is removed before the alert is answered";
        try {
            home.longPress("com.apple.Maps");
            ADD_FAILURE() << "a long-press reached an icon under the alert";
        } catch (const HomeScreenError& e) {
            EXPECT_EQ(std::string(e.what()), "\u201c" + asked + "\u201d is up: its window takes the touch");
        }
        Ref<ui::AlertController> alert = ui::AlertDriver::topAlert();
        EXPECT_EQ(ns::text(alert->title()), asked);
        EXPECT_EQ(ns::text(alert->message()), library ? "Removing from Home Screen will keep the app in your App Library."
                                                       : "Deleting this app will also delete its data.");
        std::vector<std::string> titles;
        for (const auto& a : alert->actionList()) titles.push_back(ns::text(a->title()));
        EXPECT_EQ(titles, buttons);
        EXPECT_EQ(alert->actionList()[library ? 0 : 1]->style(), ui::UIAlertActionStyleDestructive);
        ui::AlertDriver::press(press);
        ns::RunLoop::main().drain();
        EXPECT_TRUE(ui::AlertDriver::shownAlerts().empty());
        if (press == "Cancel") {
            EXPECT_NO_THROW(home.findIcon("com.apple.compass")) << "Cancel keeps the app";
        }
    }
    EXPECT_THROW(home.findIcon("com.apple.compass"), HomeScreenError);
    home.reloadLayout();
    EXPECT_THROW(home.findIcon("com.apple.compass"), HomeScreenError) << "the removal was saved";
    EXPECT_EQ(brief(folderNamed("Utilities")->folderIcon()->snapshot()),
              "Utilities[com.apple.calculator com.apple.VoiceMemos]");
}

TEST_F(Menu, ErrorsSayWhatIsWrongInOneLine) {
    struct Case {
        const char* what;
        std::function<void()> call;
        std::string message;
    };
    // Messages are compared whole, so a change of wording in HomeScreen.cpp must be matched here.
    const std::vector<Case> cases = {
        {"unknown app", [&] { home.longPress("com.example.none"); },
         "no app or folder \"com.example.none\" on the home screen"},
        {"unknown widget", [&] { home.longPress("widget:none"); }, "no widget \"none\" on the home screen"},
        {"no menu", [&] { home.tapMenu("New Note"); }, "no menu is open"},
        {"no such row",
         [&] {
             home.longPress("com.apple.mobilenotes");
             // Row titles are matched with their case: the menu has "New Note".
             home.tapMenu("new note");
         },
         "the open menu has no row \"new note\""},
    };
    for (const Case& c : cases) {
        // Gives each case a start without a menu, which the "no menu" case depends on.
        home.dismissMenu();
        try {
            c.call();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const HomeScreenError& e) {
            EXPECT_EQ(e.what(), c.message) << c.what;
        }
    }
    // Relies on "no such row" being the last case, as no dismissMenu() runs after it.
    EXPECT_TRUE(home.menuIsOpen()) << "a failed tap leaves the menu open";
}

class Rearranging : public HomeScreenTest {
protected:
    void SetUp() override {
        HomeScreenTest::SetUp();
        load({json::array({"com.apple.Maps", "com.apple.camera", "com.apple.mobilenotes",
                           folder("Utilities", {{"com.apple.calculator", "com.apple.compass"}})}),
              json::array({"com.apple.stocks"})},
             json::array({"com.apple.mobilephone", "com.apple.mobilesafari"}));
        home.setEditing(true);
    }
    void TearDown() override {
        home.setEditing(false);
        HomeScreenTest::TearDown();
    }
    using Drop = HomeScreen::Drop;
    static Drop page(size_t p, size_t i) { return {Drop::Kind::Page, p, i, ""}; }
    static Drop dock(size_t i) { return {Drop::Kind::Dock, 0, i, ""}; }
    static Drop onto(std::string target) { return {Drop::Kind::Onto, 0, 0, std::move(target)}; }
};

TEST_F(Rearranging, ADropMovesTheIconAndTheLayoutIsSaved) {
    const std::string utilities = "Utilities[com.apple.calculator com.apple.compass]";
    struct Case {
        const char* what;
        std::string target;
        Drop drop;
        std::string shape;
    };
    const std::vector<Case> cases = {
        {"later on its page", "com.apple.Maps", page(0, 2),
         "com.apple.camera com.apple.mobilenotes com.apple.Maps " + utilities + " | com.apple.stocks || com.apple.mobilephone com.apple.mobilesafari"},
        {"the last of a page: the page goes", "com.apple.stocks", page(0, 0),
         "com.apple.stocks com.apple.Maps com.apple.camera com.apple.mobilenotes " + utilities + " || com.apple.mobilephone com.apple.mobilesafari"},
        {"past the last page: a new page", "com.apple.Maps", page(2, 0),
         "com.apple.camera com.apple.mobilenotes " + utilities + " | com.apple.stocks | com.apple.Maps || com.apple.mobilephone com.apple.mobilesafari"},
        {"into the dock", "com.apple.camera", dock(1),
         "com.apple.Maps com.apple.mobilenotes " + utilities + " | com.apple.stocks || com.apple.mobilephone com.apple.camera com.apple.mobilesafari"},
        {"a cell past the end: the end", "com.apple.mobilephone", page(1, 40),
         "com.apple.Maps com.apple.camera com.apple.mobilenotes " + utilities + " | com.apple.stocks com.apple.mobilephone || com.apple.mobilesafari"},
        {"onto an app: a folder of both where the app stood", "com.apple.camera", onto("com.apple.mobilenotes"),
         "com.apple.Maps Folder[com.apple.mobilenotes com.apple.camera] " + utilities + " | com.apple.stocks || com.apple.mobilephone com.apple.mobilesafari"},
        {"onto a folder: it takes the app in", "com.apple.mobilesafari", onto("Utilities"),
         "com.apple.Maps com.apple.camera com.apple.mobilenotes Utilities[com.apple.calculator com.apple.compass com.apple.mobilesafari] | com.apple.stocks || com.apple.mobilephone"},
    };
    for (const Case& c : cases) {
        SetUp();
        home.moveIcon(c.target, c.drop);
        EXPECT_EQ(shape(), c.shape) << c.what;
        home.reloadLayout();
        EXPECT_EQ(shape(), c.shape) << c.what << ": as saved";
    }
}

TEST_F(Rearranging, ARefusedDropMovesNothing) {
    struct Case {
        const char* what;
        bool editing;
        std::string target;
        Drop drop;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"not editing", false, "com.apple.Maps", page(0, 1), "the home screen is not being edited (Edit Home Screen first)"},
        {"onto itself", true, "com.apple.Maps", onto("com.apple.Maps"), "an icon cannot be dropped onto itself"},
        {"a folder onto an app", true, "Utilities", onto("com.apple.Maps"), "only an app goes into a folder"},
        {"a page far past the last", true, "com.apple.Maps", page(3, 0), "no page 4 on the home screen (it has 2)"},
        {"onto nothing", true, "com.apple.Maps", onto("com.example.none"), "no app or folder \"com.example.none\" on the home screen"},
    };
    const std::string before = shape();
    for (const Case& c : cases) {
        home.setEditing(c.editing);
        try {
            home.moveIcon(c.target, c.drop);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const HomeScreenError& e) {
            EXPECT_EQ(e.what(), c.message) << c.what;
        }
        EXPECT_EQ(shape(), before) << c.what;
    }
    // A full dock takes nothing more, but its own icons move within it.
    home.setEditing(true);
    home.moveIcon("com.apple.Maps", dock(0));
    home.moveIcon("com.apple.camera", dock(0));
    EXPECT_THROW(home.moveIcon("com.apple.mobilenotes", dock(0)), HomeScreenError);
    home.moveIcon("com.apple.mobilesafari", dock(0));
    EXPECT_EQ(shape(), "com.apple.mobilenotes Utilities[com.apple.calculator com.apple.compass] | com.apple.stocks || "
                       "com.apple.mobilesafari com.apple.camera com.apple.Maps com.apple.mobilephone");
}

TEST_F(Rearranging, StartingJiggleModeClosesTheMenu) {
    home.setEditing(false);
    home.longPress("com.apple.Maps");
    home.setEditing(true);
    EXPECT_FALSE(home.menuIsOpen());
    EXPECT_TRUE(home.isEditing());
    EXPECT_EQ(home.snapshot().menu, std::nullopt);
}

} // namespace
} // namespace springboard::test
