#pragma once
// The Settings app's own machinery, for the device's Preferences process and for tests: the
// list of entries in /Library/PreferenceLoader/Preferences, opening an entry's bundle from
// /Library/PreferenceBundles by its Info.plist's NSPrincipalClass, and driving each pane as the
// app does: init, setSpecifier:, view (viewDidLoad), viewWillAppear:, specifiers, the table's
// rows at the resting offset (below the bars of the device's model), viewDidAppear:; then the
// user's changes, scrolling, bar buttons, button rows, opening a row's pane and going back.
//
// The app's own list is a list controller of its own at the bottom of the stack: a link row per
// entry that opens a pane, and the row itself for an entry that is one row (a switch reading and
// writing its domain, posting its notification). The panes sit above it in a navigation
// controller that itself sits in the app's outer navigation controller, as in the app. The user can change, tap or open only rows that are on screen and
// not greyed out; asking for anything else throws SettingsError with one line that says why. A
// pane that cannot open (a bundle built for the phone, a class that is missing) says so in one
// line of the app's log as well. Main thread only.
#include "SettingsError.h"

#include "objc/objc.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace ps {
class ListController;
}
namespace ui {
class NavigationController;
}

namespace sim {

using objc::Id;
using objc::Ref;

class SettingsHost {
public:
    struct Entry {
        std::string label;
        std::string bundle;
        std::string cell;
        std::string detail;
        std::string icon;
        bool isController = false;
        std::string file; // the entry plist's device path
        Id properties;    // the whole entry dictionary
        Id rows;          // an entry without a bundle: its plist, whose "items" are the pane's rows
        bool isRow = false; // no bundle, no items: the entry dictionary is itself a row of the list
        // The entry's icon as a device path (in its bundle; beside the plist for one without), or "".
        std::string iconPath;
    };

    static constexpr const char* entriesDirectory = "/Library/PreferenceLoader/Preferences";
    static constexpr const char* bundlesDirectory = "/Library/PreferenceBundles";

    SettingsHost();
    ~SettingsHost();
    SettingsHost(const SettingsHost&) = delete;
    SettingsHost& operator=(const SettingsHost&) = delete;

    // Every readable entry, found as the platform's preference loader finds them (every plist in
    // the directory and its subfolders), labels in the device's language (the bundle's strings
    // table named like the entry's plist), ordered by label with localizedCaseInsensitiveCompare:.
    // An entry is a plist with an "entry" dictionary holding a string "label" and either a plain
    // "bundle" name or, with no bundle, rows of its own ("items" beside "entry"), or, with neither,
    // a row's own kind ("cell": a switch, a text field, a selection list, a button, a plain row);
    // other plists are left out (and logged).
    std::vector<Entry> entries() const;

    // Closes every pane, then opens the entry with that label as the first pane.
    Id openEntry(const std::string& label);
    // Opens the pane of the top pane's link row with that label (with no pane open: of the
    // app's list).
    Id openRow(const std::string& label);
    // Shows a controller as a new pane on top, opened from the specifier (may be none).
    Id showPane(Id controller, Id specifier, Id bundle);
    void back();
    void closeAll();

    // The user changes the top pane's row (with no pane open: the app's list's row) with that
    // preference key: a switch takes on/off (true/false, yes/no, 1/0), a text field the text.
    void set(const std::string& key, const std::string& text);
    void scroll(double y);
    // A bar button of the top pane or one of its rows by title: a link row opens its pane, any
    // other row is selected (a button's or plain row's action, a selection list's choice); with
    // no pane open, a row of the app's list.
    void tap(const std::string& title);

    // The top pane, none when the app's list is in front.
    Id topPane() const;
    // The app's list controller, its rows made afresh from the entries, as the list shows them.
    Ref<ps::ListController> appList() const;
    // The entry of a row of the app's list, or none.
    const Entry* entryOfListRow(const Id& specifier) const;
    // The view controller under the top pane (the app's list under the first pane), or none.
    Id belowTopPane() const;
    size_t depth() const;
    // Whether a row of the pane has a cell on screen.
    static bool isOnScreen(ps::ListController* pane, const Id& specifier);

    // What the device's `settings show` reports (see SettingsDescription).
    nlohmann::json describe() const;

private:
    Id openOwnRows(const Entry& entry);
    Id openBundle(const Entry& entry);
    // The pane in front: the top pane or, with none, the app's list.
    Ref<ps::ListController> shownList() const;

    // The app's list; its rows are remade from the entries each time it is shown (a package
    // installed or removed meanwhile shows at once), which a const describe() does too.
    mutable Ref<ps::ListController> list_;
    mutable std::vector<Entry> listEntries_; // one per row of list_, in order

    Ref<ui::NavigationController> outer_;
    Ref<ui::NavigationController> inner_;
};

} // namespace sim
