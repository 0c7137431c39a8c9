/*
 * Assembles a long-press menu for one icon view, then answers questions about its rows and takes
 * it down. Building collects the items first and makes one row for each, then adds the host's own
 * rows, so shortcut rows come first. Items and rows may be objects of any class, so their fields
 * are read through helpers that check for the selector.
 */
#include "ContextMenu.h"

#include "ApplicationIcon.h"
#include "ContextMenuActionView.h"

#include "foundation/Array.h"
#include "foundation/RunLoop.h"
#include "foundation/String.h"
#include "uikit/Image.h"

namespace springboard {

namespace {
Id makeRow(const char* className, const Id& title, const Id& subtitle) {
    Id cls = objc::getClass(className);
    return objc::send<Id>(objc::send<Id>(cls, "alloc"), "initWithTitle:subtitle:image:", title, subtitle, Id());
}

// An object that does not answer the selector counts as having no value, so a foreign item or row
// is never sent a message it lacks.
Id fieldOf(const Id& o, std::string_view selector) {
    return objc::respondsTo(o, selector) ? objc::send<Id>(o, selector) : Id();
}

// Keeps a missing value apart from an empty string, and shows an object that is not a string by
// its description.
MenuSnapshot::Text textSnapshot(const Id& o) {
    if (!o) return std::nullopt;
    return objc::cast<ns::String>(o) ? ns::text(o) : o->description();
}
} // namespace

std::string ContextMenu::textOf(const Id& o, std::string_view selector) { return ns::text(fieldOf(o, selector)); }

ContextMenu ContextMenu::build(Ref<IconListView> listView, Ref<IconView> iconView, const HomeScreenRelease& release) {
    ContextMenu m;
    m.listView_ = std::move(listView);
    m.iconView_ = std::move(iconView);
    const char* rowClass = ContextMenuActionView::className(release.contextMenus);
    auto app = objc::cast<ApplicationIcon>(m.iconView_->icon());
    // 12.x has no applicationShortcutItems to ask: its 3D Touch menu reads the app's own items.
    Id items = release.contextMenus ? objc::send<Id>(m.iconView_, "applicationShortcutItems")
                                    : app ? app->shortcutItems() : Id();
    // Anything but an array leaves the items empty, and the host's rows are still added below.
    if (auto list = objc::cast<ns::Array>(items)) m.items_ = list->items();
    for (size_t i = 0; i < m.items_.size(); ++i) {
        const Id& item = m.items_[i];
        // The row keeps its item's position, which stays right because items_ is not changed after
        // the build.
        m.rows_.push_back({makeRow(rowClass, fieldOf(item, "localizedTitle"), fieldOf(item, "localizedSubtitle")),
                           RowKind::ShortcutItem, i});
    }
    if (!release.contextMenus) {
        if (app) m.rows_.push_back({makeRow(rowClass, ns::str(HomeScreenRelease::shareTitle), nullptr), RowKind::Share});
        return m;
    }
    if (release.editTitle) m.rows_.push_back({makeRow(rowClass, ns::str(release.editTitle), nullptr), RowKind::EditHomeScreen});
    if (app && release.removeTitle)
        m.rows_.push_back({makeRow(rowClass, ns::str(release.removeTitle), nullptr), RowKind::RemoveApp});
    return m;
}

const ContextMenu::Row* ContextMenu::rowTitled(const std::string& title) const {
    for (const Row& r : rows_)
        if (r.view && objc::cast<ns::String>(fieldOf(r.view, "title")) && textOf(r.view, "title") == title) return &r;
    return nullptr;
}

void ContextMenu::dismiss() {
    // On the screen, the icon leaves with the menu once the main queue has run what the chosen
    // row queued: a sheet presented on its next turn still finds the icon there to point at.
    if (listView_ && listView_->window()) {
        // The block holds its own reference to the list, so it can still run after this menu is
        // destroyed.
        ns::dispatchAsyncMain([list = listView_] { list->removeFromSuperview(); });
        return;
    }
    if (iconView_) iconView_->removeFromSuperview();
}

MenuSnapshot ContextMenu::snapshot() const {
    MenuSnapshot m;
    for (const Id& item : items_)
        m.items.push_back({textSnapshot(fieldOf(item, "localizedTitle")), textSnapshot(fieldOf(item, "type")),
                           textSnapshot(fieldOf(item, "bundleIdentifierToLaunch"))});
    for (const Row& r : rows_) {
        if (!r.view) continue;
        m.rows.push_back({textSnapshot(fieldOf(r.view, "title")), textSnapshot(fieldOf(r.view, "subtitle")),
                          ui::Image::snapshot(fieldOf(r.view, "image"))});
    }
    if (auto icon = objc::cast<Icon>(iconView_->icon())) m.icon = icon->snapshot();
    return m;
}

} // namespace springboard
