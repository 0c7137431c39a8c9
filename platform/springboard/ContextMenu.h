#pragma once
// The menu a long-press opens. From 13.0 a context menu, every step through the runtime, so
// replacements installed by injected libraries take part: the icon view is asked for
// applicationShortcutItems, one row per item is made with alloc + initWithTitle:subtitle:image:
// of _UIContextMenuActionView (image none), then the rows of the host's own actions as the
// release has them and words them (HomeScreenRelease: "Rearrange Apps" on 13.0–13.1; "Edit Home
// Screen" and, for apps, "Delete App" or "Remove App" later), made the same way.
// On 12.x the 3D Touch menu: the app's own items (taken from the icon, as 12.x has no
// applicationShortcutItems to ask) and "Share…", in SBUIActionView rows; folders and widgets get
// no menu rows there.
#include "HomeScreenRelease.h"
#include "IconListView.h"
#include "IconView.h"
#include "MenuSnapshot.h"

#include <string>
#include <vector>

namespace springboard {

class ContextMenu {
public:
    enum class RowKind { ShortcutItem, EditHomeScreen, RemoveApp, Share };
    struct Row {
        Id view;         // the _UIContextMenuActionView (none when its init gave none)
        RowKind kind;
        size_t item = 0; // index into items() for shortcut rows
    };

    // Builds the menu of an icon view standing in its list view (kept alive by the menu), with the
    // host's rows of the release.
    static ContextMenu build(Ref<IconListView> listView, Ref<IconView> iconView, const HomeScreenRelease& release);

    const Ref<IconView>& iconView() const { return iconView_; }
    // The items as the icon view gave them (objects of any kind; the host reads them defensively).
    const std::vector<Id>& items() const { return items_; }
    const std::vector<Row>& rows() const { return rows_; }
    // The first row showing that title, or none.
    const Row* rowTitled(const std::string& title) const;
    // The menu is gone: the icon view leaves its list, or, when the list stands in a window, the
    // list leaves the window on the main queue's next turn (what the chosen row queued runs first).
    void dismiss();

    // The icon, the items' texts and the rows shown (a row whose init gave none is not shown).
    MenuSnapshot snapshot() const;

    static std::string textOf(const Id& o, std::string_view selector);

private:
    Ref<IconListView> listView_;
    Ref<IconView> iconView_;
    std::vector<Id> items_;
    std::vector<Row> rows_;
};

} // namespace springboard
