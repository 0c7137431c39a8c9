#include "CRBBasePreferences.h"

#include "host/Host.h"

namespace corbelleprefs {

using rt::Id;
using rt::Sel;
using rt::send;
using rt::sel;

namespace {
struct Layout {
    rt::Class cls = nullptr;
    ptrdiff_t preferences = -1;
    ptrdiff_t disabledSpecifiers = -1; // NSMutableArray of PSSpecifier, each at most once
    ptrdiff_t masterSwitchKey = -1;
    ptrdiff_t titleLabel = -1;
    // True while this pane reloads its visible rows for their enabled state (see
    // reloadAllSpecifiersToSetCorrectCellEnabledState).
    ptrdiff_t reloadingForCellState = -1;
};
Layout layout;

Id& preferencesOf(Id self) { return rt::ivar<Id>(self, layout.preferences); }
Id& disabledOf(Id self) { return rt::ivar<Id>(self, layout.disabledSpecifiers); }

bool sameKey(Id a, Id b) {
    return host::isKind(a, "NSString") && host::isKind(b, "NSString") && send<bool, Id>(a, sel("isEqualToString:"), b);
}

// A stored value as its row reads it, the way the library's bindings read the same key: a
// switch takes a number or a string by its boolValue ("NO" is off, " 2" on), a row whose
// default is a string takes only a string; a value of any other kind reads as the row's default.
Id storedValueForRow(Id stored, Id specifier, Id defaultValue) {
    if (host::cellType(specifier) == host::PSSwitchCell) {
        if (host::isKind(stored, "NSNumber") || host::isKind(stored, "NSString")) return host::boolean(host::boolValue(stored));
        return defaultValue;
    }
    if (host::isKind(defaultValue, "NSString") && !host::isKind(stored, "NSString")) return defaultValue;
    return stored;
}

void sendEnable(Id self, bool enabled, Id specifier) {
    send<void, bool, Id>(self, sel("enable:cellWithSpecifier:"), enabled, specifier);
}

Id init(Id self, Sel cmd) {
    Id made = rt::sendSuper<Id>(self, layout.cls, cmd);
    if (!made) return nullptr;
    Id appearance = host::newObject("HBAppearanceSettings");
    send<void, Id>(appearance, sel("setTableViewCellSeparatorColor:"), host::colorWhite(0.0, 0.0));
    send<void, Id>(appearance, sel("setTintColor:"),
                   host::color(CRBBasePreferences::tintRed, CRBBasePreferences::tintGreen, CRBBasePreferences::tintBlue, 1.0));
    send<void, Id>(made, sel("setAppearanceSettings:"), appearance);
    rt::release(appearance);
    send<void>(made, sel("setupNavigationTitleView"));
    host::keep(preferencesOf(made), host::preferencesFor(preferenceDomain));
    host::take(disabledOf(made), host::newObject("NSMutableArray"));
    return made;
}

void dealloc(Id self, Sel cmd) {
    for (ptrdiff_t at : {layout.preferences, layout.disabledSpecifiers, layout.masterSwitchKey, layout.titleLabel})
        host::take(rt::ivar<Id>(self, at), nullptr);
    rt::sendSuper<void>(self, layout.cls, cmd);
}

void viewDidLoad(Id self, Sel cmd) {
    rt::sendSuper<void>(self, layout.cls, cmd);
    send<void, int64_t>(host::table(self), sel("setKeyboardDismissMode:"), host::UIScrollViewKeyboardDismissModeOnDrag);
}

void viewWillAppear(Id self, Sel cmd, bool animated) {
    rt::sendSuper<void, bool>(self, layout.cls, cmd, animated);
    Id outer = host::navigationController(host::navigationController(self));
    send<void, bool>(send<Id>(outer, sel("navigationBar")), sel("setPrefersLargeTitles:"), false);
}

void setupNavigationTitleView(Id self, Sel) {
    Id titleView = host::newObject("UIView");
    send<void, Id>(host::navigationItem(self), sel("setTitleView:"), titleView);
    Id label = host::newViewWithFrame("UILabel", {{0, 0}, {10, 10}});
    send<void, Id>(label, sel("setFont:"), host::boldSystemFont(17.0));
    send<void, bool>(label, sel("setTranslatesAutoresizingMaskIntoConstraints:"), false);
    // No colour of its own: the platform's text colour is black on the light bar and follows the
    // trait collection when the appearance changes later, as the root pane's title does (a fixed
    // black would stay black on a dark bar).
    send<void, int64_t>(label, sel("setTextAlignment:"), host::NSTextAlignmentCenter);
    host::take(CRBBasePreferences::titleLabel(self), label);
    host::addSubview(titleView, label);
    host::activate({{label, "topAnchor", titleView, "topAnchor", 0},
                    {label, "leadingAnchor", titleView, "leadingAnchor", 0},
                    {label, "trailingAnchor", titleView, "trailingAnchor", 0},
                    {label, "bottomAnchor", titleView, "bottomAnchor", 0}});
    rt::release(titleView);
}

void willDisplayCell(Id self, Sel, Id, Id cell, Id indexPath) {
    Id text = send<Id>(cell, sel("textLabel"));
    send<void, bool>(text, sel("setAdjustsFontSizeToFitWidth:"), true);
    send<void, double>(text, sel("setMinimumScaleFactor:"), 0.5);
    send<void, Id, Id>(self, sel("setCorrectCellStateAccordingToItsEnabledState:indexPath:"), cell, indexPath);
}

Id readPreferenceValue(Id self, Sel, Id specifier) {
    Id key = host::property(specifier, "key");
    Id defaultValue = host::propertiesEntry(specifier, "default");
    Id value = key ? host::storeObject(preferencesOf(self), key) : nullptr;
    value = value ? storedValueForRow(value, specifier, defaultValue) : defaultValue;
    send<void, Id, Id>(self, sel("enableDisableCellIfNeededForKey:value:"), key, value);
    return value;
}

void setPreferenceValue(Id self, Sel cmd, Id value, Id specifier) {
    rt::sendSuper<void, Id, Id>(self, layout.cls, cmd, value, specifier);
    Id key = host::property(specifier, "key");
    send<void, Id, Id>(self, sel("enableDisableCellIfNeededForKey:value:"), key, value);
    // A row without a key names no place in the domain: nothing is stored for it.
    if (host::isKind(key, "NSString")) {
        host::storeSet(preferencesOf(self), value, key);
        host::storeSynchronize(preferencesOf(self));
    }
    // The name comes from the plist alone; a row that names none announces nothing.
    host::postDarwinNotification(host::propertiesEntry(specifier, "PostNotification"));
}

void enableDisableCellIfNeededForKey(Id, Sel, Id, Id) {}

void setCellEnabled(Id, Sel, Id cell, bool enabled) {
    if (!cell) return;
    if (send<bool>(cell, sel("isUserInteractionEnabled")) == enabled) return;
    send<void, bool>(cell, sel("setUserInteractionEnabled:"), enabled);
    send<void, bool>(send<Id>(cell, sel("textLabel")), sel("setEnabled:"), enabled);
    send<void, bool>(send<Id>(cell, sel("detailTextLabel")), sel("setEnabled:"), enabled);
    if (host::isKind(cell, "PSControlTableCell")) {
        if (Id control = send<Id>(cell, sel("control"))) send<void, bool>(control, sel("setEnabled:"), enabled);
        return;
    }
    if (host::isKind(cell, "PSEditableTableCell"))
        host::setAlpha(send<Id>(cell, sel("textField")), enabled ? 1.0 : CRBBasePreferences::disabledTextFieldAlpha);
}

void reloadAllSpecifiersToSetCorrectCellEnabledState(Id self, Sel) {
    // The reload reads the rows' values again, and reading the master switch asks for this very
    // reload: the table re-enters a reload asked for during one, so without this guard it would
    // never end. The rows shown by the running reload already get their state from the switch.
    bool& reloading = rt::ivar<bool>(self, layout.reloadingForCellState);
    if (reloading) return;
    struct Guard {
        bool& flag;
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(reloading);
    Id table = host::table(self);
    host::reloadRows(table, host::visibleIndexPaths(table), host::UITableViewRowAnimationNone);
}

void enableAllCellsExcept(Id self, Sel, bool enabled, Id key) {
    Id all = host::specifiersOf(self);
    const int64_t count = host::isKind(all, "NSArray") ? static_cast<int64_t>(host::count(all)) : 0;
    for (int64_t i = 0; i < count; ++i) {
        Id s = host::specifierAtIndex(self, i);
        if (sameKey(host::propertiesEntry(s, "key"), key)) continue;
        sendEnable(self, enabled, s);
    }
}

void enableAllCellsInGroupExcept(Id self, Sel, bool enabled, int64_t group, Id key) {
    Id list = host::specifiersInGroup(self, group);
    if (!host::isKind(list, "NSArray")) return;
    const uint64_t count = host::count(list);
    for (uint64_t i = 0; i < count; ++i) {
        Id s = host::objectAt(list, i);
        if (sameKey(host::propertiesEntry(s, "key"), key)) continue;
        sendEnable(self, enabled, s);
    }
}

void enableCellWithKey(Id self, Sel, bool enabled, Id key) {
    if (Id s = send<Id, Id>(self, sel("getSpecifierWithKey:"), key)) sendEnable(self, enabled, s);
}

void enableCellWithIndexPath(Id self, Sel, bool enabled, Id indexPath) {
    if (Id s = host::specifierAtIndexPath(self, indexPath)) sendEnable(self, enabled, s);
}

void enableCellWithSpecifier(Id self, Sel, bool enabled, Id specifier) {
    if (host::cellType(specifier) == host::PSGroupCell) return; // a group heading (or none) has no state
    host::log({host::str("specifier "), specifier});
    Id disabled = disabledOf(self);
    if (host::isKind(disabled, "NSMutableArray")) {
        if (enabled) host::removeObject(disabled, specifier);
        else if (!host::contains(disabled, specifier)) host::addObject(disabled, specifier);
    }
    Id path = host::indexPathForSpecifier(self, specifier);
    if (!path || host::row(path) == host::NSNotFound || host::section(path) == host::NSNotFound) return;
    Id table = host::table(self);
    send<void, Id, Id, Id>(self, sel("tableView:willDisplayCell:forRowAtIndexPath:"), table, host::cellAt(table, path), path);
}

Id getSpecifierWithKey(Id self, Sel, Id key) {
    Id all = host::specifiersOf(self);
    if (!host::isKind(all, "NSArray")) return nullptr;
    const uint64_t count = host::count(all);
    for (uint64_t i = 0; i < count; ++i) {
        Id s = host::objectAt(all, i);
        if (sameKey(host::propertiesEntry(s, "key"), key)) return s;
    }
    return nullptr;
}

bool getBoolDefaultValueForSpecifier(Id, Sel, Id specifier) {
    const bool b = host::boolValue(host::propertiesEntry(specifier, "default"));
    host::log({host::str("defaultValue "), host::str(b ? "1" : "0"), host::str(" for specifier "), specifier});
    return b;
}

bool getBoolOrDefaultForKey(Id self, Sel, Id key) {
    // A value the library's binding would not read as a boolean (an array, say) counts as absent.
    Id stored = host::storeObject(preferencesOf(self), key);
    if (host::isKind(stored, "NSNumber") || host::isKind(stored, "NSString")) return host::boolValue(stored);
    return send<bool, Id>(self, sel("getBoolDefaultValueForSpecifier:"), send<Id, Id>(self, sel("getSpecifierWithKey:"), key));
}

void setCorrectCellState(Id self, Sel, Id cell, Id indexPath) {
    Id specifier = host::specifierAtIndexPath(self, indexPath);
    Id master = CRBBasePreferences::masterSwitchKey(self);
    if (master && !send<bool, Id>(self, sel("getBoolOrDefaultForKey:"), master)) {
        // The switch itself stays usable, so the user can turn it back on.
        if (sameKey(host::propertiesEntry(specifier, "key"), master)) return;
        send<void, Id, bool>(self, sel("setCell:enabled:"), cell, false);
        return;
    }
    Id disabled = disabledOf(self);
    const bool off = host::isKind(disabled, "NSArray") && host::contains(disabled, specifier);
    send<void, Id, bool>(self, sel("setCell:enabled:"), cell, !off);
}

// A header drawn with opacity o over the white table shows o * c + (1 - o) * white. This returns
// the opaque c that, drawn that way, shows exactly the given colour: c = (shown - white + white * o) / o.
// The components are not clamped, so a colour lighter than such a blend can show gives values above 1.
Id getHeaderColorFromColor(Id, Sel, Id color) {
    double wr = 0, wg = 0, wb = 0, wa = 0;
    Id white = send<Id>(rt::getClass("UIColor"), sel("whiteColor"));
    send<bool, double*, double*, double*, double*>(white, sel("getRed:green:blue:alpha:"), &wr, &wg, &wb, &wa);
    double r = 0, g = 0, b = 0, a = 0;
    send<bool, double*, double*, double*, double*>(color, sel("getRed:green:blue:alpha:"), &r, &g, &b, &a);
    const double o = CRBBasePreferences::headerColorOpacity;
    return host::color((r - wr + wr * o) / o, (g - wg + wg * o) / o, (b - wb + wb * o) / o, 1.0);
}

bool shouldReloadSpecifiersOnResume(Id, Sel) { return false; }

// The strong properties' accessors, as the platform makes them for a declared property.
template <ptrdiff_t Layout::*Field> Id getProperty(Id self, Sel) { return rt::ivar<Id>(self, layout.*Field); }
template <ptrdiff_t Layout::*Field> void setProperty(Id self, Sel, Id value) { host::keep(rt::ivar<Id>(self, layout.*Field), value); }

template <ptrdiff_t Layout::*Field> void addProperty(rt::Class cls, const char* getter, const char* setter) {
    rt::addMethod<&getProperty<Field>>(cls, sel(getter), "@@:");
    rt::addMethod<&setProperty<Field>>(cls, sel(setter), "v@:@");
}

void makeClass(void*) {
    rt::Class cls = rt::allocateClassPair(rt::getClass("HBRootListController"), "CRBBasePreferences");
    if (!cls) return;
    for (const char* name : {"_preferences", "_disabledSpecifiers", "_masterSwitchKey", "_titleLabel"})
        rt::addIvar(cls, name, sizeof(Id), 3, "@");
    rt::addIvar(cls, "_reloadingForCellState", sizeof(bool), 0, "B");
    rt::addMethod<&init>(cls, sel("init"), "@@:");
    rt::addMethod<&dealloc>(cls, sel("dealloc"), "v@:");
    rt::addMethod<&viewDidLoad>(cls, sel("viewDidLoad"), "v@:");
    rt::addMethod<&viewWillAppear>(cls, sel("viewWillAppear:"), "v@:B");
    rt::addMethod<&setupNavigationTitleView>(cls, sel("setupNavigationTitleView"), "v@:");
    rt::addMethod<&willDisplayCell>(cls, sel("tableView:willDisplayCell:forRowAtIndexPath:"), "v@:@@@");
    rt::addMethod<&readPreferenceValue>(cls, sel("readPreferenceValue:"), "@@:@");
    rt::addMethod<&setPreferenceValue>(cls, sel("setPreferenceValue:specifier:"), "v@:@@");
    rt::addMethod<&enableDisableCellIfNeededForKey>(cls, sel("enableDisableCellIfNeededForKey:value:"), "v@:@@");
    rt::addMethod<&setCellEnabled>(cls, sel("setCell:enabled:"), "v@:@B");
    rt::addMethod<&reloadAllSpecifiersToSetCorrectCellEnabledState>(cls, sel("reloadAllSpecifiersToSetCorrectCellEnabledState"),
                                                                    "v@:");
    rt::addMethod<&enableAllCellsExcept>(cls, sel("enableAllCells:except:"), "v@:B@");
    rt::addMethod<&enableAllCellsInGroupExcept>(cls, sel("enableAllCells:inGroup:except:"), "v@:Bq@");
    rt::addMethod<&enableCellWithKey>(cls, sel("enable:cellWithKey:"), "v@:B@");
    rt::addMethod<&enableCellWithIndexPath>(cls, sel("enable:cellWithIndexPath:"), "v@:B@");
    rt::addMethod<&enableCellWithSpecifier>(cls, sel("enable:cellWithSpecifier:"), "v@:B@");
    rt::addMethod<&getSpecifierWithKey>(cls, sel("getSpecifierWithKey:"), "@@:@");
    rt::addMethod<&getBoolDefaultValueForSpecifier>(cls, sel("getBoolDefaultValueForSpecifier:"), "B@:@");
    rt::addMethod<&getBoolOrDefaultForKey>(cls, sel("getBoolOrDefaultForKey:"), "B@:@");
    rt::addMethod<&setCorrectCellState>(cls, sel("setCorrectCellStateAccordingToItsEnabledState:indexPath:"), "v@:@@");
    rt::addMethod<&getHeaderColorFromColor>(cls, sel("getHeaderColorFromColor:"), "@@:@");
    rt::addMethod<&shouldReloadSpecifiersOnResume>(cls, sel("shouldReloadSpecifiersOnResume"), "B@:");
    addProperty<&Layout::preferences>(cls, "preferences", "setPreferences:");
    addProperty<&Layout::disabledSpecifiers>(cls, "disabledSpecifiers", "setDisabledSpecifiers:");
    addProperty<&Layout::masterSwitchKey>(cls, "masterSwitchKey", "setMasterSwitchKey:");
    addProperty<&Layout::titleLabel>(cls, "titleLabel", "setTitleLabel:");
    rt::registerClassPair(cls);
    layout.preferences = rt::ivarOffset(cls, "_preferences");
    layout.disabledSpecifiers = rt::ivarOffset(cls, "_disabledSpecifiers");
    layout.masterSwitchKey = rt::ivarOffset(cls, "_masterSwitchKey");
    layout.titleLabel = rt::ivarOffset(cls, "_titleLabel");
    layout.reloadingForCellState = rt::ivarOffset(cls, "_reloadingForCellState");
    layout.cls = cls;
}
} // namespace

rt::Class CRBBasePreferences::registerClass() {
    static intptr_t once = 0;
    rt::dispatchOnce(&once, &makeClass, nullptr);
    return layout.cls;
}

Id& CRBBasePreferences::titleLabel(Id pane) { return rt::ivar<Id>(pane, layout.titleLabel); }
Id& CRBBasePreferences::masterSwitchKey(Id pane) { return rt::ivar<Id>(pane, layout.masterSwitchKey); }

} // namespace corbelleprefs
