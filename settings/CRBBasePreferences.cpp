#include "CRBBasePreferences.h"

#include "host/Host.h"

#include "foundation/Array.h"
#include "foundation/Log.h"
#include "foundation/Number.h"
#include "preferences/Specifier.h"
#include "uikit/Constants.h"
#include "uikit/Label.h"


namespace corbelleprefs {

using objc::send;
using objc::sendSuper;

namespace {
objc::Class* baseClass() { return objc::getClass("CRBBasePreferences"); }

bool sameKey(const Id& a, const Id& b) {
    return host::isKind(a, "NSString") && host::isKind(b, "NSString") && send<bool>(a, "isEqualToString:", b);
}

// A stored value as its row reads it, the way the library's bindings read the same key: a
// switch takes a number or a string by its boolValue ("NO" is off, " 2" on), a row whose
// default is a string takes only a string; a value of any other kind reads as the row's default.
Id storedValueForRow(const Id& stored, const Id& specifier, const Id& defaultValue) {
    if (host::cellType(specifier) == ps::PSSwitchCell) {
        if (host::isKind(stored, "NSNumber") || host::isKind(stored, "NSString"))
            return Id(ns::boolean(host::boolValue(stored)));
        return defaultValue;
    }
    if (host::isKind(defaultValue, "NSString") && !host::isKind(stored, "NSString")) return defaultValue;
    return stored;
}
} // namespace

Id CRBBasePreferences::init() {
    Id made = sendSuper<Id>(this, baseClass(), "init");
    if (!made) return nullptr;
    Id appearance = host::newObject("HBAppearanceSettings");
    send<void>(appearance, "setTableViewCellSeparatorColor:", host::colorWhite(0.0, 0.0));
    send<void>(appearance, "setTintColor:", host::color(tintRed, tintGreen, tintBlue, 1.0));
    send<void>(made, "setAppearanceSettings:", appearance);
    send<void>(made, "setupNavigationTitleView");
    CRBBasePreferences* self = objc::self<CRBBasePreferences>(made.get());
    self->preferences = host::preferencesFor(preferenceDomain);
    self->disabledSpecifiers = host::newObject("NSMutableArray");
    return made;
}

void CRBBasePreferences::viewDidLoad() {
    sendSuper<void>(this, baseClass(), "viewDidLoad");
    send<void>(host::table(Id(this)), "setKeyboardDismissMode:", ui::UIScrollViewKeyboardDismissModeOnDrag);
}

void CRBBasePreferences::viewWillAppear(bool animated) {
    sendSuper<void>(this, baseClass(), "viewWillAppear:", animated);
    Id outer = host::navigationController(host::navigationController(Id(this)));
    send<void>(send<Id>(outer, "navigationBar"), "setPrefersLargeTitles:", false);
}

void CRBBasePreferences::setupNavigationTitleView() {
    Id titleView = host::newObject("UIView");
    send<void>(host::navigationItem(Id(this)), "setTitleView:", titleView);
    Id label = host::viewWithFrame("UILabel", ui::CGRectMake(0, 0, 10, 10));
    send<void>(label, "setFont:", send<Id>(objc::getClass("UIFont"), "boldSystemFontOfSize:", 17.0));
    send<void>(label, "setTranslatesAutoresizingMaskIntoConstraints:", false);
    // No colour of its own: the platform's text colour is black on the light bar and follows the
    // trait collection when the appearance changes later, as the root pane's title does (a fixed
    // black would stay black on a dark bar).
    send<void>(label, "setTextAlignment:", ui::NSTextAlignmentCenter);
    titleLabel = label;
    host::addSubview(titleView, label);
    host::activate({{label, "topAnchor", titleView, "topAnchor", 0},
                    {label, "leadingAnchor", titleView, "leadingAnchor", 0},
                    {label, "trailingAnchor", titleView, "trailingAnchor", 0},
                    {label, "bottomAnchor", titleView, "bottomAnchor", 0}});
}

void CRBBasePreferences::willDisplayCell(Id, Id cell, Id indexPath) {
    Id text = send<Id>(cell, "textLabel");
    send<void>(text, "setAdjustsFontSizeToFitWidth:", true);
    send<void>(text, "setMinimumScaleFactor:", 0.5);
    send<void>(this, "setCorrectCellStateAccordingToItsEnabledState:indexPath:", cell, indexPath);
}

Id CRBBasePreferences::readPreferenceValue(Id specifier) {
    Id key = host::property(specifier, "key");
    Id defaultValue = host::propertiesEntry(specifier, "default");
    Id value;
    if (key) value = host::storeObject(preferences, key);
    value = value ? storedValueForRow(value, specifier, defaultValue) : defaultValue;
    send<void>(this, "enableDisableCellIfNeededForKey:value:", key, value);
    return value;
}

void CRBBasePreferences::setPreferenceValue(Id value, Id specifier) {
    sendSuper<void>(this, baseClass(), "setPreferenceValue:specifier:", value, specifier);
    Id key = host::property(specifier, "key");
    send<void>(this, "enableDisableCellIfNeededForKey:value:", key, value);
    // A row without a key names no place in the domain: nothing is stored for it.
    if (host::isKind(key, "NSString")) {
        host::storeSet(preferences, value, key);
        host::storeSynchronize(preferences);
    }
    // The name comes from the plist alone; a row that names none announces nothing.
    Id note = host::propertiesEntry(specifier, "PostNotification");
    if (host::isKind(note, "NSString")) host::postDarwinNotification(note);
}

void CRBBasePreferences::setCellEnabled(Id cell, bool enabled) {
    if (!cell) return;
    if (send<bool>(cell, "isUserInteractionEnabled") == enabled) return;
    send<void>(cell, "setUserInteractionEnabled:", enabled);
    send<void>(send<Id>(cell, "textLabel"), "setEnabled:", enabled);
    send<void>(send<Id>(cell, "detailTextLabel"), "setEnabled:", enabled);
    if (host::isKind(cell, "PSControlTableCell")) {
        if (Id control = send<Id>(cell, "control")) send<void>(control, "setEnabled:", enabled);
        return;
    }
    if (host::isKind(cell, "PSEditableTableCell"))
        host::setAlpha(send<Id>(cell, "textField"), enabled ? 1.0 : disabledTextFieldAlpha);
}

void CRBBasePreferences::reloadAllSpecifiersToSetCorrectCellEnabledState() {
    // The reload reads the rows' values again, and reading the master switch asks for this very
    // reload: the table re-enters a reload asked for during one, so without this guard it would
    // never end. The rows shown by the running reload already get their state from the switch.
    if (reloadingForCellState) return;
    struct Guard {
        bool& flag;
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(reloadingForCellState);
    Id table = host::table(Id(this));
    host::reloadRows(table, host::visibleIndexPaths(table), ui::UITableViewRowAnimationNone);
}

void CRBBasePreferences::enableAllCellsExcept(bool enabled, Id key) {
    const int64_t count = host::isKind(specifiersIvar, "NSArray") ? static_cast<int64_t>(host::count(specifiersIvar)) : 0;
    for (int64_t i = 0; i < count; ++i) {
        Id s = host::specifierAtIndex(Id(this), i);
        if (sameKey(host::propertiesEntry(s, "key"), key)) continue;
        send<void>(this, "enable:cellWithSpecifier:", enabled, s);
    }
}

void CRBBasePreferences::enableAllCellsInGroupExcept(bool enabled, int64_t group, Id key) {
    Id list = host::specifiersInGroup(Id(this), group);
    if (!host::isKind(list, "NSArray")) return;
    const uint64_t count = host::count(list);
    for (uint64_t i = 0; i < count; ++i) {
        Id s = host::objectAt(list, i);
        if (sameKey(host::propertiesEntry(s, "key"), key)) continue;
        send<void>(this, "enable:cellWithSpecifier:", enabled, s);
    }
}

void CRBBasePreferences::enableCellWithKey(bool enabled, Id key) {
    if (Id s = send<Id>(this, "getSpecifierWithKey:", key)) send<void>(this, "enable:cellWithSpecifier:", enabled, s);
}

void CRBBasePreferences::enableCellWithIndexPath(bool enabled, Id indexPath) {
    if (Id s = host::specifierAtIndexPath(Id(this), indexPath)) send<void>(this, "enable:cellWithSpecifier:", enabled, s);
}

void CRBBasePreferences::enableCellWithSpecifier(bool enabled, Id specifier) {
    if (host::cellType(specifier) == 0) return; // a group heading (or none) has no state
    ns::NSLog("specifier %@", specifier);
    if (host::isKind(disabledSpecifiers, "NSMutableArray")) {
        if (enabled) host::removeObject(disabledSpecifiers, specifier);
        else if (!host::contains(disabledSpecifiers, specifier)) host::addObject(disabledSpecifiers, specifier);
    }
    Id path = host::indexPathForSpecifier(Id(this), specifier);
    if (!path || host::row(path) == ns::NSNotFound || host::section(path) == ns::NSNotFound) return;
    Id table = host::table(Id(this));
    send<void>(this, "tableView:willDisplayCell:forRowAtIndexPath:", table, host::cellAt(table, path), path);
}

Id CRBBasePreferences::getSpecifierWithKey(Id key) {
    if (!host::isKind(specifiersIvar, "NSArray")) return nullptr;
    const uint64_t count = host::count(specifiersIvar);
    for (uint64_t i = 0; i < count; ++i) {
        Id s = host::objectAt(specifiersIvar, i);
        if (sameKey(host::propertiesEntry(s, "key"), key)) return s;
    }
    return nullptr;
}

bool CRBBasePreferences::getBoolDefaultValueForSpecifier(Id specifier) {
    const bool b = host::boolValue(host::propertiesEntry(specifier, "default"));
    ns::NSLog("defaultValue %d for specifier %@", int64_t(b ? 1 : 0), specifier);
    return b;
}

bool CRBBasePreferences::getBoolOrDefaultForKey(Id key) {
    // A value the library's binding would not read as a boolean (an array, say) counts as absent.
    Id stored = host::storeObject(preferences, key);
    if (host::isKind(stored, "NSNumber") || host::isKind(stored, "NSString")) return host::boolValue(stored);
    return send<bool>(this, "getBoolDefaultValueForSpecifier:", send<Id>(this, "getSpecifierWithKey:", key));
}

void CRBBasePreferences::setCorrectCellState(Id cell, Id indexPath) {
    Id specifier = host::specifierAtIndexPath(Id(this), indexPath);
    if (masterSwitchKey && !send<bool>(this, "getBoolOrDefaultForKey:", masterSwitchKey)) {
        // The switch itself stays usable, so the user can turn it back on.
        if (sameKey(host::propertiesEntry(specifier, "key"), masterSwitchKey)) return;
        send<void>(this, "setCell:enabled:", cell, false);
        return;
    }
    const bool disabled = host::isKind(disabledSpecifiers, "NSArray") && host::contains(disabledSpecifiers, specifier);
    send<void>(this, "setCell:enabled:", cell, !disabled);
}

// A header drawn with opacity o over the white table shows o * c + (1 - o) * white. This returns
// the opaque c that, drawn that way, shows exactly the given colour: c = (shown - white + white * o) / o.
// The components are not clamped, so a colour lighter than such a blend can show gives values above 1.
Id CRBBasePreferences::getHeaderColorFromColor(Id color) {
    double wr = 0, wg = 0, wb = 0, wa = 0;
    send<bool>(send<Id>(objc::getClass("UIColor"), "whiteColor"), "getRed:green:blue:alpha:", &wr, &wg, &wb, &wa);
    double r = 0, g = 0, b = 0, a = 0;
    send<bool>(color, "getRed:green:blue:alpha:", &r, &g, &b, &a);
    const double o = headerColorOpacity;
    return host::color((r - wr + wr * o) / o, (g - wg + wg * o) / o, (b - wb + wb * o) / o, 1.0);
}

void CRBBasePreferences::registerClass() {
    if (objc::getClass("CRBBasePreferences")) return;
    using T = CRBBasePreferences;
    objc::define<T>("CRBBasePreferences", "HBRootListController")
        .method<&T::init>("init")
        .method<&T::viewDidLoad>("viewDidLoad")
        .method<&T::viewWillAppear>("viewWillAppear:")
        .method<&T::setupNavigationTitleView>("setupNavigationTitleView")
        .method<&T::willDisplayCell>("tableView:willDisplayCell:forRowAtIndexPath:")
        .method<&T::readPreferenceValue>("readPreferenceValue:")
        .method<&T::setPreferenceValue>("setPreferenceValue:specifier:")
        .method<&T::enableDisableCellIfNeededForKey>("enableDisableCellIfNeededForKey:value:")
        .method<&T::setCellEnabled>("setCell:enabled:")
        .method<&T::reloadAllSpecifiersToSetCorrectCellEnabledState>("reloadAllSpecifiersToSetCorrectCellEnabledState")
        .method<&T::enableAllCellsExcept>("enableAllCells:except:")
        .method<&T::enableAllCellsInGroupExcept>("enableAllCells:inGroup:except:")
        .method<&T::enableCellWithKey>("enable:cellWithKey:")
        .method<&T::enableCellWithIndexPath>("enable:cellWithIndexPath:")
        .method<&T::enableCellWithSpecifier>("enable:cellWithSpecifier:")
        .method<&T::getSpecifierWithKey>("getSpecifierWithKey:")
        .method<&T::getBoolDefaultValueForSpecifier>("getBoolDefaultValueForSpecifier:")
        .method<&T::getBoolOrDefaultForKey>("getBoolOrDefaultForKey:")
        .method<&T::setCorrectCellState>("setCorrectCellStateAccordingToItsEnabledState:indexPath:")
        .method<&T::getHeaderColorFromColor>("getHeaderColorFromColor:")
        .method<&T::shouldReloadSpecifiersOnResume>("shouldReloadSpecifiersOnResume")
        .property<&T::preferences>("preferences")
        .property<&T::disabledSpecifiers>("disabledSpecifiers")
        .property<&T::masterSwitchKey>("masterSwitchKey")
        .property<&T::titleLabel>("titleLabel");
}

} // namespace corbelleprefs
