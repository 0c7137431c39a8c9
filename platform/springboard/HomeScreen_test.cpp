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
Id initWithMarker(objc::Object* self, objc::Sel s, Id title, Id subtitle, Id image) {
    Id marker = ns::equals(title, "Extra") ? Id(ns::str("marker image")) : image;
    return previousInit(self, s, title, subtitle, marker);
}

void (*previousActivate)(objc::Object*, objc::Sel, Id, Id, Id) = nullptr;
std::vector<std::string> activatedByReplacement;
void activateRecorded(objc::Object* self, objc::Sel s, Id item, Id bundleId, Id view) {
    activatedByReplacement.push_back(ns::text(objc::send<Id>(item, "type")) + " " + ns::text(bundleId));
    if (!ns::equals(objc::send<Id>(item, "type"), "ExtraType")) previousActivate(self, s, item, bundleId, view);
}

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
    load({{"t.a", widget, "t.b", "t.c", "t.d", "t.e", folder("Work", {{"t.h", "t.i"}})}}, {"t.f", "t.g"});
    struct Case {
        const char* target;
        ui::CGRect modern, before14; // before 14.0 the widget is not shown and takes no cells
    };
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
        EXPECT_EQ(view->rectOnScreen(view->bounds()), home.isModern() ? c.modern : c.before14) << c.target;
    }
}

// While its menu is open the icon view stands in the home screen's window, and it stays there
// until what its row queued has run (a sheet presented then can point at it); then it goes.
bool iconViewWasOnScreen = false;
void (*previousActivateForScreen)(objc::Object*, objc::Sel, Id, Id, Id) = nullptr;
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
    EXPECT_TRUE(runUntil([] { return objc::getClass("SBIconView")->liveInstanceCount() == 0; }))
        << "then it goes with the menu";
}

TEST_F(Menu, HostActionsDoWhatTheySay) {
    home.longPress("Utilities");
    EXPECT_EQ(home.tapMenu("Edit Home Screen").kind, MenuChoice::Kind::editHomeScreen);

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
    const std::vector<Case> cases = {
        {"unknown app", [&] { home.longPress("com.example.none"); },
         "no app or folder \"com.example.none\" on the home screen"},
        {"unknown widget", [&] { home.longPress("widget:none"); }, "no widget \"none\" on the home screen"},
        {"no menu", [&] { home.tapMenu("New Note"); }, "no menu is open"},
        {"no such row",
         [&] {
             home.longPress("com.apple.mobilenotes");
             home.tapMenu("new note");
         },
         "the open menu has no row \"new note\""},
    };
    for (const Case& c : cases) {
        home.dismissMenu();
        try {
            c.call();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const HomeScreenError& e) {
            EXPECT_EQ(e.what(), c.message) << c.what;
        }
    }
    EXPECT_TRUE(home.menuIsOpen()) << "a failed tap leaves the menu open";
}

} // namespace
} // namespace springboard::test
