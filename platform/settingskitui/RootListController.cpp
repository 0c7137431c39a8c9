/*
 * Draws a settings pane in its own colours and passes its rows' values through the package's
 * store. Each read or write takes its domain and key from the row's specifier, so a change made in
 * the pane also reaches the fields bound to that key. Colours are applied when settings are
 * assigned to a loaded view, and again whenever the view is about to appear.
 */
#include "RootListController.h"

#include "AppearanceSettings.h"
#include "settingskit/Store.h"

#include "foundation/Array.h"
#include "foundation/String.h"
#include "preferences/ControlTableCell.h"
#include "preferences/Specifier.h"
#include "uikit/NavigationController.h"

namespace settingskitui {

namespace {
using objc::Object;
using objc::Sel;

// Sets key only when both properties are strings. The result is also none for a refused domain, so
// callers test the store before using the key.
Ref<settingskit::Store> storeFor(const Id& specifier, std::string& key) {
    auto s = objc::cast<ps::Specifier>(specifier);
    if (!s) return nullptr;
    Id k = s->property("key"), domain = s->property("defaults");
    if (!objc::cast<ns::String>(k) || !objc::cast<ns::String>(domain)) return nullptr;
    key = ns::text(k);
    return settingskit::Store::preferencesForIdentifier(ns::text(domain));
}
} // namespace

RootListController::~RootListController() = default;

void RootListController::setAppearanceSettings(Id settings) {
    // An object of another class counts as none; colours already applied then stay as they are.
    appearance_ = objc::cast<AppearanceSettings>(settings) ? settings : Id();
    if (isViewLoaded()) applyAppearance();
}

void RootListController::applyAppearance() {
    auto a = objc::cast<AppearanceSettings>(appearance_);
    if (!a) return;
    auto table = objc::cast<ui::TableView>(ListController::table());
    if (a->tableViewCellSeparatorColor()) table->setSeparatorColor(a->tableViewCellSeparatorColor());
    if (Id tint = a->tintColor()) {
        table->setTintColor(tint);
        // Climbs from the nearest navigation controller through those that enclose it, tinting
        // each bar on the way.
        for (Id nav = navigationController(); nav; nav = objc::send<Id>(nav, "navigationController"))
            if (auto n = objc::cast<ui::NavigationController>(nav)) n->bar()->setTintColor(tint);
        for (const Id& s : objc::cast<ns::Array>(specifiersIvar) ? objc::cast<ns::Array>(specifiersIvar)->items()
                                                                    : std::vector<Id>{})
            if (auto cell = objc::cast<ps::SwitchTableCell>(cellFor(s)); cell && cell->switchControl())
                cell->switchControl()->setOnTintColor(tint);
    }
}

Id RootListController::readValue(Id specifier) {
    std::string key;
    if (auto store = storeFor(specifier, key))
        if (Id v = store->objectForKey(key)) return v;
    // Reached without a usable store or a stored value; a stored false is an object, so it never
    // falls through to here.
    auto s = objc::cast<ps::Specifier>(specifier);
    return s ? s->property("default") : Id();
}

void RootListController::setValue(Id value, Id specifier) {
    std::string key;
    // A none value removes the key, and without a store the change is dropped.
    if (auto store = storeFor(specifier, key)) store->setObject(value, key);
}

namespace {
objc::Class* rootClass() { return objc::getClass("HBRootListController"); }
} // namespace

void RootListController::registerClass() {
    objc::define<RootListController>("HBRootListController", "PSListController")
        .property<&RootListController::appearanceSettings, &RootListController::setAppearanceSettings>("appearanceSettings")
        .method<&RootListController::readValue>("readPreferenceValue:")
        .method<&RootListController::setValue>("setPreferenceValue:specifier:")
        .method("viewWillAppear:", +[](Object* o, Sel, bool animated) {
            // Names this class, not the object's own: for a subclass instance, the latter would
            // lead back to this method without end.
            objc::sendSuper<void>(o, rootClass(), "viewWillAppear:", animated);
            objc::self<RootListController>(o)->applyAppearance();
        });
}

} // namespace settingskitui
