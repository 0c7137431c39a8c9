#pragma once
// PSSpecifier: one row of a settings pane (or a group heading), as a specifier plist describes
// it. Its properties hold every entry of the row's plist dictionary; the framework reads the
// ones it knows ("cell", "label", "key", "default", "defaults", "PostNotification", "detail",
// "placeholder", "action", "enabled", "footerText"; a selection list's "validValues",
// "validTitles", "shortTitles") and leaves the rest to the pane (propertyForKey:).
//
// Registered as "PSSpecifier" with properties, propertyForKey:, setProperty:forKey:,
// removePropertyForKey:, cellType, setCellType:, name, setName:, identifier, target, setTarget:,
// detailControllerClass, setDetailControllerClass:, values, setValues:titles:shortTitles:,
// +preferenceSpecifierNamed:target:set:get:detail:cell:edit:,
// +groupSpecifierWithName:, +emptyGroupSpecifier.
#include "objc/objc.h"

#include <string>
#include <string_view>

namespace ps {

using objc::Id;
using objc::Ref;

// The cell kinds, numbered as the platform numbers them.
enum CellType : int64_t {
    PSGroupCell = 0,
    PSLinkCell = 1,
    PSLinkListCell = 2,
    PSListItemCell = 3,
    PSTitleValueCell = 4,
    PSSliderCell = 5,
    PSSwitchCell = 6,
    PSStaticTextCell = 7,
    PSEditTextCell = 8,
    PSSegmentCell = 9,
    PSGiantIconCell = 10,
    PSGiantCell = 11,
    PSSecureEditTextCell = 12,
    PSButtonCell = 13,
    PSEditTextViewCell = 14,
};

class Specifier : public objc::Object {
public:
    static void registerClass();
    Specifier();

    // "PSSwitchCell" -> PSSwitchCell; -1 for a name the framework does not know.
    static int64_t cellTypeFromName(std::string_view name);
    static std::string cellTypeName(int64_t type);
    // Whether rows of this kind show a value that is read and written (getter and setter).
    static bool showsValue(int64_t type);

    Id properties() const { return Id(properties_); }
    Id propertyForKey(Id key) const;
    Id property(const std::string& key) const;
    void setProperty(Id value, Id key);
    void removePropertyForKey(Id key);

    int64_t cellType() const { return cellType_; }
    void setCellType(int64_t type) { cellType_ = type; }
    Id name() const { return name_; }
    void setName(Id name) { name_ = std::move(name); }
    Id identifier() const;
    // The object that getter, setter and action go to. Held weakly, as on the platform: it is
    // the pane that owns this specifier.
    Id target() const { return Id(target_); }
    void setTarget(Id target) { target_ = target.get(); }
    objc::Sel getter() const { return getter_; }
    objc::Sel setter() const { return setter_; }
    void setAccessors(objc::Sel setter, objc::Sel getter) {
        setter_ = setter;
        getter_ = getter;
    }
    objc::Sel action() const { return action_; }
    void setAction(objc::Sel action) { action_ = action; }
    // The class a link row opens (its "detail"), or none.
    Id detailControllerClass() const { return detail_; }
    void setDetailControllerClass(Id cls) { detail_ = std::move(cls); }

    // A selection list's choices: its values with their titles (and short titles, shown in the
    // row that opens the list), paired by position; none when the row offers no choices.
    Id values() const { return values_; }
    Id titles() const { return titles_; }
    Id shortTitles() const { return shortTitles_; }
    void setValues(Id values, Id titles, Id shortTitles);
    // The title of a value among the choices (the short one when asked and there is one), or
    // none when the value is not one of them.
    Id titleForValue(const Id& value, bool preferShort) const;

    // "<PSSpecifier 0x…: name "Enabled", key "enabled", cell PSSwitchCell>"
    std::string description() const override;

private:
    Ref<objc::Object> properties_; // NSMutableDictionary
    int64_t cellType_ = PSStaticTextCell;
    Id name_;
    objc::Object* target_ = nullptr; // weak
    objc::Sel getter_ = nullptr;
    objc::Sel setter_ = nullptr;
    objc::Sel action_ = nullptr;
    Id detail_;
    Id values_, titles_, shortTitles_; // NSArray each, or none
};

} // namespace ps
