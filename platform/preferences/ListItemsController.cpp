/*
 * Builds the choices of a selection list from the row that opened it and writes the picked one
 * back through that row. The rows are made once and cached; each carries its value under "value",
 * which the check mark and the tap both read. The current value is not kept here: it is asked of
 * the row's target whenever a cell is drawn. A tap stores first, then has the opening pane reload
 * the row, then pops.
 */
#include "ListItemsController.h"

#include "Specifier.h"

#include "foundation/Array.h"
#include "foundation/Log.h"
#include "foundation/String.h"
#include "uikit/Constants.h"
#include "uikit/NavigationController.h"

namespace ps {

Id ListItemsController::specifiers() {
    if (specifiersIvar) return specifiersIvar;
    auto list = ns::mutableArray();
    // Cached before the row is looked at, so a pane without one keeps this empty list on later
    // requests too.
    specifiersIvar = list;
    auto row = objc::cast<Specifier>(specifierIvar);
    if (!row) return list;
    if (!title()) setTitle(row->name());
    auto values = objc::cast<ns::Array>(row->values());
    auto titles = objc::cast<ns::Array>(row->titles());
    list->add(objc::send<Id>(objc::getClass("PSSpecifier"), "emptyGroupSpecifier"));
    // Only values with a title are offered: a list of titles is what the user picks from.
    const size_t n = values && titles ? std::min(values->count(), titles->count()) : 0;
    // Four values with three titles give n = 3, so the fourth value gets no row.
    for (size_t i = 0; i < n; ++i) {
        Ref<Specifier> item = objc::make<Specifier>();
        Id title = titles->objectAt(i);
        // Names must be strings: a title of another type, such as a number, is shown by its
        // description.
        item->setName(objc::cast<ns::String>(title) ? title : Id(ns::str(title ? title->description() : "")));
        item->setCellType(PSListItemCell);
        item->setTarget(Id(this));
        item->setProperty(values->objectAt(i), ns::str("value"));
        list->add(item);
    }
    return list;
}

Id ListItemsController::rowValue() const {
    auto row = objc::cast<Specifier>(specifierIvar);
    Id target = row ? row->target() : Id();
    // None here means that no row gets the check mark.
    if (!target || !row->getter() || !objc::respondsTo(target.get(), row->getter())) return nullptr;
    return objc::send<Id>(target, row->getter(), Id(row));
}

Id ListItemsController::cellForRow(Id table, Id indexPath) {
    Id cell = ListController::cellForRow(table, indexPath);
    auto item = objc::cast<Specifier>(specifierAtIndexPath(indexPath));
    Id current = rowValue();
    // Compared with isEqual, not by pointer, as the getter may answer another object of equal
    // value. Equal values listed twice are both marked.
    const bool chosen = item && current && item->property("value") && item->property("value")->isEqual(current.get());
    if (auto c = objc::cast<ui::TableViewCell>(cell))
        c->setAccessoryType(chosen ? ui::UITableViewCellAccessoryCheckmark : ui::UITableViewCellAccessoryNone);
    return cell;
}

// Sent as a message rather than called directly, so a subclass that overrides listItemSelected:
// gets the tap.
void ListItemsController::didSelectRow(Id, Id indexPath) { objc::send<void>(this, "listItemSelected:", indexPath); }

void ListItemsController::listItemSelected(Id indexPath) {
    Id keep(this); // going back lets go of this pane
    auto item = objc::cast<Specifier>(specifierAtIndexPath(indexPath));
    auto row = objc::cast<Specifier>(specifierIvar);
    // An index path without a row ends here, and the pane stays open.
    if (!item || !row) return;
    Id target = row->target();
    if (target && row->setter() && objc::respondsTo(target.get(), row->setter()))
        objc::send<void>(target, row->setter(), item->property("value"), Id(row));
    else
        ns::NSLog("PSListItemsController: %@ has no setter its target answers; nothing stored", Id(row));
    // The pane the list came from shows the row's new title; then back to it.
    Id parent = parentController();
    // Without a parent controller the target is asked to reload, as it is normally the pane that
    // owns the row.
    if (!parent) parent = target;
    if (objc::respondsTo(parent.get(), "reloadSpecifier:")) objc::send<void>(parent, "reloadSpecifier:", Id(row));
    if (Id navigation = navigationController()) objc::send<Id>(navigation, "popViewControllerAnimated:", true);
}

void ListItemsController::registerClass() {
    objc::define<ListItemsController>("PSListItemsController", "PSListController")
        .method<&ListItemsController::specifiers>("specifiers")
        .method<&ListItemsController::cellForRow>("tableView:cellForRowAtIndexPath:")
        .method<&ListItemsController::didSelectRow>("tableView:didSelectRowAtIndexPath:")
        .method<&ListItemsController::listItemSelected>("listItemSelected:");
}

} // namespace ps
