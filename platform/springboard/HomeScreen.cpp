/*
 * Builds the one home screen of the process, loads its layout from the device and carries out what
 * a user does to it: long-press, menu choice, alert, drag and drop. The constructor registers the
 * classes and joins model, manager and controller; reloadLayout() then fills the root folder,
 * which the other methods read and change. longPress() leaves the open menu in menu_ and tapMenu()
 * uses it up, while moveIcon() works only once editing_ is set. Icons are named by strings that
 * findIcon() resolves, and a request that cannot be met throws HomeScreenError.
 */
#include "HomeScreen.h"

#include "ApplicationIcon.h"
#include "ContextMenuActionView.h"
#include "DefaultLayout.h"
#include "FolderIcon.h"
#include "IconLayout.h"
#include "IconState.h"
#include "IconStateFile.h"
#include "ShortcutItem.h"
#include "WidgetIcon.h"

#include "foundation/Array.h"
#include "foundation/String.h"
#include "uikit/AlertController.h"
#include "uikit/AlertDriver.h"
#include "uikit/Device.h"
#include "uikit/Screen.h"
#include "uikit/ViewController.h"
#include "uikit/Window.h"

namespace springboard {

namespace {
HomeScreen* current = nullptr;

// Icon goes ahead of the kinds built on it: SBFolderIcon, for one, is defined by naming SBIcon.
void registerClasses(const HomeScreenRelease& release) {
    const bool modern = release.modern;
    ShortcutItem::registerClass();
    Icon::registerClass(modern);
    ApplicationIcon::registerClass();
    FolderIcon::registerClass();
    WidgetIcon::registerClass();
    Folder::registerClass();
    RootFolder::registerClass();
    IconModel::registerClass();
    IconListModel::registerClass();
    IconListView::registerClass();
    IconView::registerClass(release);
    ContextMenuActionView::registerClass(release.contextMenus);
    IconManager::registerClass(release);
    IconController::registerClass();
}
} // namespace

HomeScreen& HomeScreen::start() {
    // Never destroyed: injected libraries and queued tasks may reach it while the process exits.
    static HomeScreen* home = [] {
        auto* h = new HomeScreen();
        // Set before the window and layout are made, so code that runs meanwhile can reach the
        // home screen through instance(). Calling start() from there would re-enter the
        // initialisation of its own static, which is undefined.
        current = h;
        h->window(); // the home screen's window is there from the start, as on the phone
        h->reloadLayout();
        return h;
    }();
    return *home;
}

// Null until start() has constructed the object; asking here never starts it.
HomeScreen* HomeScreen::instance() { return current; }

HomeScreen::HomeScreen()
    : version_(ui::Device::current()->systemVersion()), release_(HomeScreenRelease::current()) {
    // Runs before the first model, manager or controller is made, since these are objects of the
    // classes registered here.
    registerClasses(release_);
    auto model = objc::make<IconModel>();
    auto manager = objc::make<IconManager>(model);
    // The callback holds a bare this, which stays valid because the object made by start() is
    // never destroyed.
    manager->saveIconState = [this] { return saveLayout(); };
    controller_ = objc::make<IconController>(model, manager);
    IconController::setShared(controller_);
}

// Replaces the whole layout. An open menu goes first, as it belongs to an icon of the layout being
// replaced, and the catalog is read again because decoding looks the apps up in it.
void HomeScreen::reloadLayout() {
    dismissMenu();
    catalog_ = AppCatalog::loadFromDevice();
    layoutProblem_.clear();
    IconState::Layout layout;
    IconStateFile::Contents file = IconStateFile::read();
    bool loaded = false;
    if (file.status == IconStateFile::Status::Read)
        loaded = IconState::decode(file.plist, catalog_, release_.widgetsAmongIcons, layout, layoutProblem_);
    else if (file.status == IconStateFile::Status::Unreadable)
        layoutProblem_ = file.problem;
    // Reached when the file is missing, unreadable or does not decode. Only a missing file skips
    // the quarantine, there being nothing to put aside; the default layout for this system version
    // then takes its place.
    if (!loaded) {
        if (file.status != IconStateFile::Status::Missing) IconStateFile::quarantine();
        // A separate string, so that decoding the default layout cannot overwrite what
        // layoutProblem_ says about the user's own file.
        std::string ignored;
        IconState::decode(DefaultLayout::plist(version_, release_.widgetsAmongIcons), catalog_,
                          release_.widgetsAmongIcons, layout, ignored);
    }
    root().replaceContents(std::move(layout.pages), std::move(layout.dock));
    // Every page is new: what the last save recorded would only hold the old icons alive.
    writer_.forget();
    // Kept items and lists are placed by the page numbers of the file, so they are set before
    // normalize(), which moves them along when pages split or go. Set afterwards, they could point
    // at the wrong pages.
    root().setKeptItems(std::move(layout.kept));
    root().setKeptLists(std::move(layout.keptPages));
    root().setSource(layout.top);
    root().normalize();
    model().rebuildFolders();
}

// Empty bytes mean the writer failed; the && then stops before writeBytes(), so the file on the
// device stays as it was.
bool HomeScreen::saveLayout() {
    std::string error;
    const std::string bytes = writer_.write(root(), error);
    return !bytes.empty() && IconStateFile::writeBytes(bytes);
}

// Folders nest by themselves: snapshot() is virtual, and a folder's icon adds the pages of its
// folder.
IconSnapshot::List HomeScreen::snapshotOf(const Folder::List& list) {
    IconSnapshot::List out;
    out.reserve(list.size());
    for (const Ref<Icon>& icon : list) out.push_back(icon->snapshot());
    return out;
}

HomeScreenSnapshot HomeScreen::snapshot() const {
    HomeScreenSnapshot s;
    s.systemVersion = version_;
    s.dock = snapshotOf(root().dock());
    s.pages.reserve(root().lists().size());
    for (const Folder::List& page : root().lists()) s.pages.push_back(snapshotOf(page));
    s.menu = menuSnapshot();
    return s;
}

std::optional<MenuSnapshot> HomeScreen::menuSnapshot() const {
    if (!menu_) return std::nullopt;
    return menu_->snapshot();
}

// Tries the target as a widget, then as an app's bundle identifier, then as a folder's name, so an
// app wins over a folder named like its identifier. "widget:w4" looks only for a widget identified
// as "w4" and never falls through to the others. The result is never null: no match throws.
Ref<Icon> HomeScreen::findIcon(const std::string& target) const {
    const std::string widgetPrefix = "widget:";
    // The first icon on the pages or in the dock that matches, walked where it stands: a copy of
    // them all (or a cast to a reference for each) would retain and release every icon of a large
    // home screen for each long-press.
    auto firstStanding = [&](auto&& matches) -> Ref<Icon> {
        // Pages come before the dock, so of two folders with the same name the one on the earlier
        // page is found. Icons inside folders are not walked.
        for (const Folder::List& list : root().lists())
            for (const Ref<Icon>& i : list)
                if (matches(i.get())) return i;
        for (const Ref<Icon>& i : root().dock())
            if (matches(i.get())) return i;
        return {};
    };
    if (target.rfind(widgetPrefix, 0) == 0) {
        std::string id = target.substr(widgetPrefix.size());
        if (Ref<Icon> w = firstStanding([&](const Icon* i) {
                auto widget = dynamic_cast<const WidgetIcon*>(i);
                return widget && widget->identifier() == id;
            }))
            return w;
        throw HomeScreenError("no widget \"" + id + "\" on the home screen");
    }
    if (auto app = objc::cast<Icon>(model().applicationIconForBundleIdentifier(ns::str(target)))) return app;
    if (Ref<Icon> f = firstStanding([&](const Icon* i) {
            auto folder = dynamic_cast<const FolderIcon*>(i);
            return folder && folder->name() == target;
        }))
        return f;
    throw HomeScreenError("no app or folder \"" + target + "\" on the home screen");
}

// Gives back the icon's view and, through listView, the list view it was added to. An icon that
// stands nowhere is treated as one on a root page, and its view gets no frame.
Ref<IconView> HomeScreen::makeIconView(const Ref<Icon>& icon, Ref<IconListView>& listView) const {
    IconPlace place = root().locate(icon.get());
    Ref<Folder> holder = place ? Ref<Folder>(place.folder) : Ref<Folder>(controller_->iconModel()->root());
    listView = objc::make<IconListView>(objc::make<IconListModel>(holder));
    auto view = objc::make<IconView>(icon);
    listView->addSubview(view);

    using Kind = IconLayout::ListKind;
    const IconLayout layout(ui::DeviceModel::current());
    // The dock is tested before the folder, because a dock place names the root folder too: root
    // with dock set is the dock, root without it a page, and another folder's place a folder list.
    const Kind kind = !place ? Kind::page : place.dock ? Kind::dock : place.folder == &root() ? Kind::page : Kind::folder;
    listView->setFrame(layout.listFrame(kind));
    if (place) {
        const Folder::List& list = place.dock ? root().dock() : place.folder->lists().at(place.list);
        const std::vector<ui::CGRect> frames = layout.iconFrames(kind, list);
        // Places past the frames the layout gives leave the view's frame as it was.
        if (place.index < frames.size()) view->setFrame(frames[place.index]);
    }
    return view;
}

// Made on the first call and kept in window_, so the menu's views and the alerts share one window.
const Id& HomeScreen::window() {
    if (!window_) {
        auto w = objc::make<ui::Window>();
        w->setFrame(ui::Screen::main()->bounds());
        // What the home screen itself presents (the remove alerts) stands above its root controller.
        w->setRootViewController(objc::make<ui::ViewController>());
        // A window starts out hidden, so it has to be shown explicitly.
        w->setHidden(false);
        window_ = w;
    }
    return window_;
}

// The icon is looked up before the old menu is dismissed: an unknown name, or an alert in the way,
// throws and leaves the open menu as it was.
MenuSnapshot HomeScreen::longPress(const std::string& target) {
    // A window above (an alert, a sheet) takes every touch: nothing reaches the icons under it.
    if (const auto shown = ui::AlertDriver::shownAlerts(); !shown.empty()) {
        const std::string title = ns::text(shown.back().alert->title());
        throw HomeScreenError((title.empty() ? std::string("an alert") : "\u201c" + title + "\u201d") +
                              " is up: its window takes the touch");
    }
    Ref<Icon> icon = findIcon(target);
    dismissMenu();
    Ref<IconListView> listView;
    Ref<IconView> view = makeIconView(icon, listView);
    // The icon stands on the screen while its menu is open, so what a row presents can point at it.
    objc::cast<ui::Window>(window())->addSubview(listView);
    menu_ = ContextMenu::build(listView, view, release_);
    return menu_->snapshot();
}

// Does nothing when no menu is open, so callers need not check first.
void HomeScreen::dismissMenu() {
    if (menu_) menu_->dismiss();
    menu_.reset();
}

MenuChoice HomeScreen::tapMenu(const std::string& title) {
    if (!menu_) throw HomeScreenError("no menu is open");
    const ContextMenu::Row* found = menu_->rowTitled(title);
    if (!found) throw HomeScreenError("the open menu has no row \"" + title + "\"");
    // The menu closes before the choice takes effect, as the platform's does.
    ContextMenu menu = std::move(*menu_);
    ContextMenu::Row row = *found;
    // From here on the home screen has no open menu, so whatever the choice runs may take a
    // snapshot or long-press another icon; the local menu serves the rest of this method.
    menu_.reset();
    Ref<IconView> view = menu.iconView();
    Id icon = view->icon();

    MenuChoice result;
    result.title = title;
    switch (row.kind) {
    case ContextMenu::RowKind::ShortcutItem: {
        // row.item is the position among the menu's items, and the same number goes to the manager
        // below as the index.
        Id item = menu.items()[row.item];
        result.kind = MenuChoice::Kind::shortcut;
        result.type = ContextMenu::textOf(item, "type");
        if (!release_.contextMenus) {
            // 12.x's 3D Touch menu launches the app with the item itself: no method to ask or replace.
            auto app = objc::cast<ApplicationIcon>(icon);
            IconView::activateShortcut(item, app ? app->applicationBundleID() : Id(), view);
            result.accepted = true;
            result.launched = IconView::launches().back();
            break;
        }
        // Sent through the runtime, so a replaced method can refuse. The choice then ends with
        // accepted false and nothing launched.
        bool accepted = objc::send<bool>(controller_->manager(), "iconView:shouldActivateApplicationShortcutItem:atIndex:",
                                         view, item, static_cast<int64_t>(row.item));
        result.accepted = accepted;
        if (accepted) {
            // A replaced activateShortcut may launch nothing, so the count tells whether back() is
            // new: 2 before and 3 after reports the third, while 2 and 2 leaves launched unset
            // instead of repeating an older launch.
            size_t before = IconView::launches().size();
            auto app = objc::cast<ApplicationIcon>(icon);
            // An app's icon gives its own identifier; for other icons the item itself has to name
            // the app to launch.
            Id bundleId = app ? app->applicationBundleID() : objc::send<Id>(item, "bundleIdentifierToLaunch");
            objc::send<void>(objc::getClass("SBIconView"), "activateShortcut:withBundleIdentifier:forIconView:", item,
                             bundleId, view);
            if (IconView::launches().size() > before) result.launched = IconView::launches().back();
        }
        break;
    }
    case ContextMenu::RowKind::EditHomeScreen:
        result.kind = MenuChoice::Kind::editHomeScreen;
        editing_ = true;
        break;
    case ContextMenu::RowKind::RemoveApp:
        result.kind = MenuChoice::Kind::removeApp;
        // This only puts the question up. The icon stays until a button of the alert runs its
        // handler.
        result.alert = askToRemove(objc::cast<Icon>(icon));
        break;
    case ContextMenu::RowKind::Share:
        result.kind = MenuChoice::Kind::share;
        break;
    }
    // Dismissed last, because the cases above still use this menu's items and view.
    menu.dismiss();
    return result;
}

// Presents the alert and returns its title without waiting for an answer. An icon named Chess
// gives “Remove “Chess”?” with the App Library and “Delete “Chess”?” without it; no icon leaves
// the name empty.
std::string HomeScreen::askToRemove(const Ref<Icon>& icon) {
    // The platform's words: 13.2–13.7 and iPadOS 14 delete; the phones' 14.x remove from the
    // Home Screen and keep the app in the App Library.
    const bool library = release_.appLibrary;
    const std::string name = icon ? icon->name() : std::string();
    const std::string title = (library ? "Remove \u201c" : "Delete \u201c") + name + "\u201d?";
    auto alert = ui::AlertController::make(
        ns::str(title),
        ns::str(library ? "Removing from Home Screen will keep the app in your App Library."
                        : "Deleting this app will also delete its data."),
        ui::UIAlertControllerStyleAlert);
    Ref<IconManager> manager = controller_->manager();
    // Captures both references by value, since the handler runs after this method has returned and
    // must keep the manager and the icon alive until then.
    ui::ActionHandler remove([manager, icon](Id) { manager->removeIcon(icon); });
    auto button = [&](const char* text, int64_t style, ui::ActionHandler handler) {
        alert->addAction(ui::AlertAction::make(ns::str(text), style, std::move(handler)));
    };
    if (library) {
        button("Delete App", ui::UIAlertActionStyleDestructive, remove);
        button("Move to App Library", ui::UIAlertActionStyleDefault, remove);
        button("Cancel", ui::UIAlertActionStyleCancel, ui::ActionHandler());
    } else {
        button("Cancel", ui::UIAlertActionStyleCancel, ui::ActionHandler());
        button("Delete", ui::UIAlertActionStyleDestructive, remove);
    }
    Id root = objc::cast<ui::Window>(window())->rootViewController();
    objc::send<void>(root, "presentViewController:animated:completion:", Id(alert), true, ui::Completion());
    return title;
}

// Entering edit mode closes an open menu; leaving it does not touch one.
void HomeScreen::setEditing(bool editing) {
    if (editing) dismissMenu();
    editing_ = editing;
}

// Every check that can throw here comes before the first change, so a refused drop leaves the
// layout as it was.
void HomeScreen::moveIcon(const std::string& target, const Drop& drop) {
    if (!editing_) throw HomeScreenError("the home screen is not being edited (Edit Home Screen first)");
    Ref<Icon> icon = findIcon(target);
    const bool isFolder = objc::cast<FolderIcon>(icon) != nullptr;
    const bool isWidget = dynamic_cast<const WidgetIcon*>(icon.get()) != nullptr;
    RootFolder& home = root();
    if (drop.kind == Drop::Kind::Onto) {
        Ref<Icon> recipient = findIcon(drop.onto);
        if (recipient == icon) throw HomeScreenError("an icon cannot be dropped onto itself");
        if (isFolder || isWidget) throw HomeScreenError("only an app goes into a folder");
        // Through the runtime, as the home screen's own drag does, so a replacement takes part.
        if (objc::cast<FolderIcon>(recipient)) {
            Id list = ns::mutableArray({Id(icon)});
            objc::send<void>(controller_->manager(), "addIcons:intoFolderIcon:openFolderOnFinish:complete:", list,
                             Id(recipient), false, std::function<void()>());
        } else if (objc::cast<ApplicationIcon>(recipient)) {
            objc::send<Id>(controller_->manager(), "createNewFolderFromRecipientIcon:grabbedIcon:", Id(recipient), Id(icon));
        } else {
            throw HomeScreenError("nothing can be dropped onto a widget");
        }
    } else {
        const IconPlace from = home.locate(icon.get());
        const bool toDock = drop.kind == Drop::Kind::Dock;
        if (toDock && isWidget) throw HomeScreenError("a widget cannot stand in the dock");
        // An icon already in the dock frees its own slot, so a full dock can still be reordered.
        if (toDock && !(from && from.dock) && home.dock().size() >= RootFolder::iconsInDock)
            throw HomeScreenError("the dock is full");
        // Pages count from 0, and the number just past the last is let through. With three pages,
        // 0 to 2 are the existing ones, 3 stands after them, and 4 throws, named as page 5.
        if (!toDock && drop.page > home.lists().size())
            throw HomeScreenError("no page " + std::to_string(drop.page + 1) + " on the home screen (it has " +
                                  std::to_string(home.lists().size()) + ")");
        // The icon is taken out before it is put back, so drop.index counts in a list without it:
        // on a page A B C, A dropped at 1 ends up as B A C.
        Folder* source = home.take(icon.get());
        IconPlace place;
        place.folder = &home;
        place.dock = toDock;
        place.list = drop.page;
        place.index = drop.index;
        home.putAt(place, icon);
        // Waits until the icon is placed: dropping an emptied page any earlier would shift the
        // page numbers that drop.page refers to.
        home.normalize();
        // take() answers the folder the icon came from. The root has just been normalized, so only
        // another folder is reported to the manager, and before the save, so that the file holds
        // the outcome.
        if (source && source != &home) manager().folderChanged(source);
    }
    saveLayout();
}

} // namespace springboard
