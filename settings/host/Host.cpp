/*
 * Turns plain C++ calls into Objective-C messages, so pane code needs neither selectors nor the
 * framework's headers. Class names and C-string keys are resolved at each call, and no state is
 * kept between calls. The template argument of each send has to match the return type of the
 * method behind the selector, because the runtime cannot check it. Most functions forward a single
 * message; those reading booleans, using store keys, checking appearance or building constraints
 * add guards of their own.
 */
#include "Host.h"

#include "foundation/NotifyCenter.h"
#include "foundation/String.h"

namespace corbelleprefs::host {

using objc::send;

Id property(const Id& specifier, const char* key) { return send<Id>(specifier, "propertyForKey:", Id(ns::str(key))); }

// Reads the dictionary itself, bypassing whatever the specifier's own propertyForKey: does with
// the key.
Id propertiesEntry(const Id& specifier, const char* key) {
    return send<Id>(send<Id>(specifier, "properties"), "objectForKey:", Id(ns::str(key)));
}

int64_t cellType(const Id& specifier) { return send<int64_t>(specifier, "cellType"); }
Id name(const Id& specifier) { return send<Id>(specifier, "name"); }

// The class check comes first because an array or dictionary does not implement boolValue and
// would raise. The number 2 and the string "YES" both read as true, the string "0" as false.
bool boolValue(const Id& value) {
    if (!objc::isKindOf(value, "NSNumber") && !objc::isKindOf(value, "NSString")) return false;
    return send<bool>(value, "boolValue");
}

Id preferencesFor(const char* domain) {
    return send<Id>(objc::getClass("HBPreferences"), "preferencesForIdentifier:", Id(ns::str(domain)));
}
// Store keys arrive as untyped objects, so this and the next two functions check for a string
// before messaging the store. A key of another kind reads as none or false, and a write with it is
// dropped silently.
Id storeObject(const Id& store, const Id& key) {
    if (!objc::isKindOf(key, "NSString")) return nullptr;
    return send<Id>(store, "objectForKey:", key);
}
bool storeBool(const Id& store, const Id& key) {
    if (!objc::isKindOf(key, "NSString")) return false;
    return send<bool>(store, "boolForKey:", key);
}
void storeSet(const Id& store, const Id& value, const Id& key) {
    if (objc::isKindOf(key, "NSString")) send<void>(store, "setObject:forKey:", value, key);
}
void storeSynchronize(const Id& store) { send<bool>(store, "synchronize"); }

Id table(const Id& pane) { return send<Id>(pane, "table"); }
Id specifierAtIndexPath(const Id& pane, const Id& indexPath) { return send<Id>(pane, "specifierAtIndexPath:", indexPath); }
Id specifierAtIndex(const Id& pane, int64_t index) { return send<Id>(pane, "specifierAtIndex:", index); }
Id specifiersInGroup(const Id& pane, int64_t group) { return send<Id>(pane, "specifiersInGroup:", group); }
Id indexPathForSpecifier(const Id& pane, const Id& specifier) { return send<Id>(pane, "indexPathForSpecifier:", specifier); }
// The pane is passed a second time as the target, so actions named in the plist are sent back to
// it.
Id loadSpecifiers(const Id& pane, const Id& plistName) {
    return send<Id>(pane, "loadSpecifiersFromPlistName:target:", plistName, pane);
}
Id navigationItem(const Id& controller) { return send<Id>(controller, "navigationItem"); }
Id navigationController(const Id& controller) { return send<Id>(controller, "navigationController"); }

// UIKit gives none for a row that is not on screen, so callers must expect a missing cell.
Id cellAt(const Id& table, const Id& indexPath) { return send<Id>(table, "cellForRowAtIndexPath:", indexPath); }
Id visibleIndexPaths(const Id& table) { return send<Id>(table, "indexPathsForVisibleRows"); }
void reloadRows(const Id& table, const Id& indexPaths, int64_t animation) {
    send<void>(table, "reloadRowsAtIndexPaths:withRowAnimation:", indexPaths, animation);
}

// Both checks are needed: a system may lack trait collections, or have them without an interface
// style, and sending the missing selector would raise. Unspecified (0) and light (1) both give
// false.
bool darkAppearance(const Id& controller) {
    constexpr int64_t UIUserInterfaceStyleDark = 2;
    if (!objc::respondsTo(controller, "traitCollection")) return false;
    Id traits = send<Id>(controller, "traitCollection");
    return objc::respondsTo(traits, "userInterfaceStyle") &&
           send<int64_t>(traits, "userInterfaceStyle") == UIUserInterfaceStyleDark;
}
int64_t row(const Id& indexPath) { return send<int64_t>(indexPath, "row"); }
int64_t section(const Id& indexPath) { return send<int64_t>(indexPath, "section"); }
bool isKind(const Id& object, const char* className) {
    return send<bool>(object, "isKindOfClass:", Id(objc::getClass(className)));
}

uint64_t count(const Id& list) { return send<uint64_t>(list, "count"); }
// The index must be below the list's count; an NSArray raises for one out of range.
Id objectAt(const Id& list, uint64_t index) { return send<Id>(list, "objectAtIndex:", index); }
bool contains(const Id& list, const Id& object) { return send<bool>(list, "containsObject:", object); }
void addObject(const Id& list, const Id& object) { send<void>(list, "addObject:", object); }
void removeObject(const Id& list, const Id& object) { send<void>(list, "removeObject:", object); }

Id newObject(const char* className) { return send<Id>(objc::getClass(className), "new"); }
Id viewWithFrame(const char* className, ui::CGRect frame) {
    return send<Id>(send<Id>(objc::getClass(className), "alloc"), "initWithFrame:", frame);
}
ui::CGRect frameOf(const Id& view) { return send<ui::CGRect>(view, "frame"); }
void setFrame(const Id& view, ui::CGRect frame) { send<void>(view, "setFrame:", frame); }
void setAlpha(const Id& view, double alpha) { send<void>(view, "setAlpha:", alpha); }
void addSubview(const Id& view, const Id& subview) { send<void>(view, "addSubview:", subview); }

// Edge names are anchor selectors sent to the views, so "leadingAnchor" on both sides with
// constant 15 puts the first view 15 points after the second view's leading edge. Both anchors
// must be of the same axis, and the views must already share an ancestor, or UIKit raises on
// activation. An entry that yields no constraint is skipped, since an array cannot hold none.
void activate(std::initializer_list<EdgeConstraint> constraints) {
    Id list = newObject("NSMutableArray");
    for (const auto& c : constraints) {
        Id a = send<Id>(c.first, c.firstEdge);
        Id b = send<Id>(c.second, c.secondEdge);
        if (Id made = send<Id>(a, "constraintEqualToAnchor:constant:", b, c.constant)) addObject(list, made);
    }
    send<void>(objc::getClass("NSLayoutConstraint"), "activateConstraints:", list);
}

// Components run from 0 to 1, so an 8-bit value has to be divided by 255 first.
Id color(double r, double g, double b, double a) {
    return send<Id>(objc::getClass("UIColor"), "colorWithRed:green:blue:alpha:", r, g, b, a);
}
Id colorWhite(double white, double alpha) {
    return send<Id>(objc::getClass("UIColor"), "colorWithWhite:alpha:", white, alpha);
}
Id imageAt(const char* devicePath) {
    return send<Id>(objc::getClass("UIImage"), "imageWithContentsOfFile:", Id(ns::str(devicePath)));
}
void animate(double duration, std::function<void()> changes) {
    send<void>(objc::getClass("UIView"), "animateWithDuration:animations:", duration, std::move(changes));
}

// Darwin notifications carry only a name between processes, hence the null object and user info. A
// receiver must fetch any changed values itself.
void postDarwinNotification(const Id& name) {
    ns::CFNotificationCenterPostNotification(ns::CFNotificationCenterGetDarwinNotifyCenter(), name, nullptr, nullptr, true);
}

// The path and arguments must be set before launch. No shell is involved, so each argument reaches
// the program unsplit and unexpanded, and the program's own path is not among them. The call
// returns without waiting for the task or reporting its exit status.
void launchTask(const char* devicePath, std::initializer_list<const char*> arguments) {
    Id task = send<Id>(objc::getClass("NSTask"), "new");
    send<void>(task, "setLaunchPath:", Id(ns::str(devicePath)));
    Id args = newObject("NSMutableArray");
    for (const char* a : arguments) addObject(args, Id(ns::str(a)));
    send<void>(task, "setArguments:", args);
    send<void>(task, "launch");
}

} // namespace corbelleprefs::host
