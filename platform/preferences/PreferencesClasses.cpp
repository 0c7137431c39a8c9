// Registers the list-controller framework's classes under the platform's names, superclasses
// first, from one file so the order does not depend on the linker. UIKit's classes exist by
// then: this library's initialisers run after those of the libraries it links.
#include "ControlTableCell.h"
#include "EditableTableCell.h"
#include "ListController.h"
#include "ListItemsController.h"
#include "Specifier.h"

#include "foundation/Dictionary.h"
#include "foundation/String.h"

namespace ps {

namespace {
using objc::Object;
using objc::Sel;

using objc::self;

Id makeSpecifier(Id name, Id target, Sel set, Sel get, Id detail, int64_t cell) {
    Ref<Specifier> s = objc::make<Specifier>();
    s->setName(std::move(name));
    s->setTarget(target);
    s->setAccessors(set, get);
    s->setDetailControllerClass(std::move(detail));
    s->setCellType(cell);
    return s;
}
} // namespace

void registerPreferencesClasses() {
    using objc::define;
    define<Specifier>("PSSpecifier", "NSObject")
        .classMethod("preferenceSpecifierNamed:target:set:get:detail:cell:edit:",
                     +[](Object*, Sel, Id name, Id target, Sel set, Sel get, Id detail, int64_t cell, Id) -> Id {
                         return makeSpecifier(std::move(name), std::move(target), set, get, std::move(detail), cell);
                     })
        .classMethod("groupSpecifierWithName:", +[](Object*, Sel, Id name) -> Id {
            return makeSpecifier(std::move(name), nullptr, nullptr, nullptr, nullptr, PSGroupCell);
        })
        .classMethod("emptyGroupSpecifier", +[](Object*, Sel) -> Id {
            return makeSpecifier(nullptr, nullptr, nullptr, nullptr, nullptr, PSGroupCell);
        })
        .method<&Specifier::properties>("properties")
        .method<&Specifier::propertyForKey>("propertyForKey:")
        .method("setProperty:forKey:", +[](Object* o, Sel, Id value, Id key) { self<Specifier>(o)->setProperty(value, key); })
        .method<&Specifier::removePropertyForKey>("removePropertyForKey:")
        .property<&Specifier::cellType, &Specifier::setCellType>("cellType")
        .property<&Specifier::name, &Specifier::setName>("name")
        .method<&Specifier::identifier>("identifier")
        .property<&Specifier::target, &Specifier::setTarget>("target")
        .property<&Specifier::detailControllerClass, &Specifier::setDetailControllerClass>("detailControllerClass");

    define<TableCell>("PSTableCell", "UITableViewCell")
        .property<&TableCell::specifier, &TableCell::setSpecifier>("specifier")
        .method<&TableCell::type>("type")
        .method("refreshCellContentsWithSpecifier:", +[](Object* o, Sel, Id s) {
            auto sp = objc::cast<Specifier>(s);
            if (sp) self<TableCell>(o)->text()->setText(sp->name());
        });
    define<ControlTableCell>("PSControlTableCell", "PSTableCell")
        .property<&ControlTableCell::control, &ControlTableCell::setControl>("control");
    define<SwitchTableCell>("PSSwitchTableCell", "PSControlTableCell");
    define<EditableTableCell>("PSEditableTableCell", "PSTableCell").method<&EditableTableCell::textField>("textField");

    define<ListController>("PSListController", "UIViewController")
        .ivar<Id>("_specifiers", OBJC_IVAR_OFFSET(ListController, specifiersIvar))
        .ivar<Id>("_specifier", OBJC_IVAR_OFFSET(ListController, specifierIvar))
        .method<&ListController::specifiers>("specifiers")
        .method<&ListController::loadSpecifiersFromPlistName>("loadSpecifiersFromPlistName:target:")
        .method<&ListController::readPreferenceValue>("readPreferenceValue:")
        .method<&ListController::setPreferenceValue>("setPreferenceValue:specifier:")
        .method<&ListController::specifierAtIndex>("specifierAtIndex:")
        .method<&ListController::specifierAtIndexPath>("specifierAtIndexPath:")
        .method<&ListController::indexPathForSpecifier>("indexPathForSpecifier:")
        .method<&ListController::indexOfSpecifier>("indexOfSpecifier:")
        .method<&ListController::specifiersInGroup>("specifiersInGroup:")
        .method<&ListController::table>("table")
        .property<&ListController::specifier, &ListController::setSpecifier>("specifier")
        .method<&ListController::reloadSpecifiers>("reloadSpecifiers")
        .method<&ListController::reloadSpecifier>("reloadSpecifier:")
        .method<&ListController::shouldReloadSpecifiersOnResume>("shouldReloadSpecifiersOnResume")
        .method<&ListController::bundle>("bundle")
        .method<&ListController::loadView>("loadView")
        .method<&ListController::numberOfSections>("numberOfSectionsInTableView:")
        .method<&ListController::numberOfRows>("tableView:numberOfRowsInSection:")
        .method<&ListController::cellForRow>("tableView:cellForRowAtIndexPath:")
        .method("tableView:willDisplayCell:forRowAtIndexPath:", +[](Object*, Sel, Id, Id, Id) {})
        .method<&ListController::didSelectRow>("tableView:didSelectRowAtIndexPath:")
        .property<&ListController::parentController, &ListController::setParentController>("parentController")
        .method("scrollViewDidScroll:", +[](Object*, Sel, Id) {});

    define<ListItemsController>("PSListItemsController", "PSListController")
        .method<&ListItemsController::specifiers>("specifiers")
        .method<&ListItemsController::cellForRow>("tableView:cellForRowAtIndexPath:")
        .method<&ListItemsController::didSelectRow>("tableView:didSelectRowAtIndexPath:")
        .method<&ListItemsController::listItemSelected>("listItemSelected:");
}

namespace {
[[maybe_unused]] const bool registered = [] {
    registerPreferencesClasses();
    return true;
}();
} // namespace

} // namespace ps
