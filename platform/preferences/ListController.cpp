/*
 * Turns a flat list of specifiers into a sectioned table and moves values between the rows and the
 * preferences store. The list comes from sending "specifiers", and groups() cuts it into sections
 * afresh on each call, so the row counts, index paths and cells all derive from the same list.
 * When the table asks for a cell, one is made or reused for the specifier, and its value is then
 * fetched through the specifier's getter. A selected row sends its action to its target.
 */
#include "ListController.h"

#include "ControlTableCell.h"
#include "EditableTableCell.h"
#include "Specifier.h"
#include "SpecifierPlist.h"

#include "cfprefs/CFPreferences.h"
#include "foundation/Array.h"
#include "uikit/Constants.h"
#include "foundation/Bundle.h"
#include "foundation/Log.h"
#include "foundation/NotifyCenter.h"
#include "foundation/String.h"
#include "uikit/IndexPath.h"
#include "uikit/Screen.h"

#include <limits>
#include <set>

namespace ps {

namespace {

Ref<Specifier> specifierOf(const Id& o) { return objc::cast<Specifier>(o); }

std::vector<Id> listOf(const Id& o) {
    auto a = objc::cast<ns::Array>(o);
    return a ? a->items() : std::vector<Id>{};
}
} // namespace

// The table may be held elsewhere and outlive the pane, so it is told to forget this object before
// the memory goes away.
ListController::~ListController() {
    if (table_) {
        table_->setDataSource(nullptr);
        table_->setDelegate(nullptr);
    }
}

// Only answers what is stored and loads nothing; a pane that builds its list does so in its own
// version.
Id ListController::specifiers() { return specifiersIvar; }

Id ListController::loadSpecifiersFromPlistName(Id name, Id target) {
    auto b = objc::cast<ns::Bundle>(bundle_);
    auto r = SpecifierPlist::load(b ? b->path() : std::string(), name, target);
    // A plist without a title leaves the pane's present title alone.
    if (r.title) setTitle(r.title);
    return r.specifiers;
}

Id ListController::readPreferenceValue(Id specifier) {
    auto s = specifierOf(specifier);
    if (!s) return nullptr;
    // Any stored object wins, including a number that means false; "default" is used only when
    // nothing is stored.
    if (Id v = cfprefs::copyAppValue(s->property("key"), s->property("defaults"))) return v;
    return s->property("default");
}

void ListController::setPreferenceValue(Id value, Id specifier) {
    auto s = specifierOf(specifier);
    if (!s) return;
    Id key = s->property("key"), domain = s->property("defaults");
    // Without both a key and a domain as strings nothing is written, but the notification below is
    // still posted if the row names one.
    if (objc::cast<ns::String>(key) && objc::cast<ns::String>(domain)) {
        cfprefs::setAppValue(key, value, domain);
        // Synchronised before the notification is posted, so a listener that rereads the domain on
        // hearing it finds the new value.
        cfprefs::appSynchronize(domain);
    }
    Id note = s->property("PostNotification");
    if (objc::cast<ns::String>(note)) ns::CFNotificationCenterPostNotification(ns::CFNotificationCenterGetDarwinNotifyCenter(), note, nullptr, nullptr, true);
}

// Indexes the flat list, in which group headings count too, so this index is not a table row. It
// reads the stored list without sending "specifiers" and answers none until a list is there.
Id ListController::specifierAtIndex(int64_t index) const {
    auto list = objc::cast<ns::Array>(specifiersIvar);
    if (!list || index < 0 || static_cast<uint64_t>(index) >= list->count()) return nullptr;
    return list->objectAt(static_cast<size_t>(index));
}

int64_t ListController::indexOfSpecifier(Id specifier) const {
    const auto items = listOf(specifiersIvar);
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == specifier) return static_cast<int64_t>(i);
    return ns::NSNotFound;
}

// For the list a, G1, b, c, G2 the result is three sections: no header with a, G1 with b and c,
// and G2 with no rows. Entries that are not specifiers are skipped. Since "specifiers" is sent, a
// call may make the pane load its list.
std::vector<ListController::Group> ListController::groups() {
    std::vector<Group> out;
    for (const Id& o : listOf(objc::send<Id>(this, "specifiers"))) {
        auto s = specifierOf(o);
        if (!s) continue;
        if (s->cellType() == PSGroupCell) {
            out.push_back({o, {}});
            continue;
        }
        if (out.empty()) out.push_back({nullptr, {}});
        out.back().rows.push_back(o);
    }
    return out;
}

// Answers none for an object that is not an index path and for a section or row outside the list,
// so callers must check the result.
Id ListController::specifierAtIndexPath(Id indexPath) {
    int64_t row = 0, section = 0;
    if (!ui::IndexPath::read(indexPath, row, section)) return nullptr;
    auto g = groups();
    if (section < 0 || static_cast<size_t>(section) >= g.size()) return nullptr;
    auto& rows = g[static_cast<size_t>(section)].rows;
    if (row < 0 || static_cast<size_t>(row) >= rows.size()) return nullptr;
    return rows[static_cast<size_t>(row)];
}

// The inverse of specifierAtIndexPath. In the list a, G1, b, c, G2, specifier c is row 1 of
// section 1.
Id ListController::indexPathForSpecifier(Id specifier) {
    if (!specifier) return nullptr;
    auto g = groups();
    for (size_t s = 0; s < g.size(); ++s)
        for (size_t r = 0; r < g[s].rows.size(); ++r)
            if (g[s].rows[r] == specifier) return ui::IndexPath::make(static_cast<int64_t>(r), static_cast<int64_t>(s));
    return nullptr;
}

// Puts the heading first, if there is one, then the rows. A group out of range gives an empty
// array, not none.
Id ListController::specifiersInGroup(int64_t group) {
    auto out = ns::mutableArray();
    auto g = groups();
    if (group < 0 || static_cast<size_t>(group) >= g.size()) return out;
    auto& grp = g[static_cast<size_t>(group)];
    if (grp.header) out->add(grp.header);
    for (const Id& r : grp.rows) out->add(r);
    return out;
}

void ListController::loadView() {
    // Kept in table_ as well as in the view, because the reload methods and the destructor work on
    // the table directly.
    table_ = objc::make<ui::TableView>();
    table_->setFrame(ui::Screen::main()->bounds());
    table_->setDataSource(Id(this));
    table_->setDelegate(Id(this));
    setView(table_);
}

// Asking for the view first makes the view controller load it if needed, which is what fills
// table_.
Id ListController::table() {
    objc::send<Id>(this, "view");
    return table_;
}

void ListController::reloadSpecifiers() {
    // Cleared first because a pane's own "specifiers" may return the stored list as long as there
    // is one. The new list also makes cellForRow drop the old cells.
    specifiersIvar = nullptr;
    objc::send<Id>(this, "specifiers");
    if (table_) table_->reloadData();
}

// A heading or an absent specifier has no index path, and before the view is loaded there is no
// table; both cases do nothing. The row keeps its cell, and only its value is fetched again.
void ListController::reloadSpecifier(Id specifier) {
    Id path = indexPathForSpecifier(specifier);
    if (table_ && path) table_->reloadRows(ns::array({path}), ui::UITableViewRowAnimationNone);
}

int64_t ListController::numberOfSections(Id) { return static_cast<int64_t>(groups().size()); }

int64_t ListController::numberOfRows(Id, int64_t section) {
    auto g = groups();
    // A section out of range has 0 rows; the sign is tested before the cast to an unsigned type.
    return section >= 0 && static_cast<size_t>(section) < g.size() ? static_cast<int64_t>(g[static_cast<size_t>(section)].rows.size()) : 0;
}

std::string ListController::cellClassFor(int64_t type) {
    switch (type) {
    case PSSwitchCell: return "PSSwitchTableCell";
    case PSEditTextCell:
    case PSSecureEditTextCell: return "PSEditableTableCell";
    default: return "PSTableCell";
    }
}

namespace {
// The class a row's cell is made of: its "cellClass" when this process has it as a PSTableCell,
// else the plain cell of its kind.
objc::Class* cellClassOf(const Specifier& s) {
    objc::Class* plain = objc::getClass(ListController::cellClassFor(s.cellType()));
    Id named = s.property("cellClass");
    // A row that names no class gets the plain cell without a log entry.
    if (!objc::cast<ns::String>(named)) return plain;
    objc::Class* cls = objc::getClass(ns::text(named));
    // The subclass test matters because makeCell treats the new object as a TableCell and sets its
    // specifier, type and labels.
    if (cls && cls->isSubclassOf(objc::getClass("PSTableCell"))) return cls;
    static std::set<std::string> told; // main thread only
    // insert reports true only for a name not seen before, which limits the message to one per
    // class name.
    if (told.insert(ns::text(named)).second)
        ns::NSLog("PSListController: cell class %@ is %s; its rows are drawn as plain rows", named,
                  cls ? "no PSTableCell" : "not in this process");
    return plain;
}
} // namespace

// The caller must pass a real specifier: s is dereferenced without a test here, and cellForRow
// checks it beforehand.
Ref<TableCell> ListController::makeCell(const Id& specifier) {
    auto s = specifierOf(specifier);
    Id made = objc::send<Id>(cellClassOf(*s), "new");
    Ref<TableCell> cell = objc::cast<TableCell>(made);
    // Covers a class whose "new" answers none or something that is not a TableCell, so the row
    // still gets a cell.
    if (!cell) cell = objc::make<TableCell>();
    cell->setSpecifier(specifier);
    cell->setType(s->cellType());
    cell->text()->setText(s->name());
    if (auto edit = objc::cast<EditableTableCell>(cell))
        if (Id placeholder = s->property("placeholder"); objc::cast<ns::String>(placeholder))
            edit->field()->setPlaceholder(placeholder);
    Id enabled = s->property("enabled");
    // A missing "enabled" means on. Otherwise the value is asked by message, so any object that
    // answers boolValue will do.
    const bool on = !enabled || objc::send<bool>(enabled, "boolValue");
    cell->setUserInteractionEnabled(on);
    cell->text()->setEnabled(on);
    cell->detailText()->setEnabled(on);
    // Reaches only the control the cell has now; one installed later through setControl: does not
    // get this state.
    if (auto control = objc::cast<ControlTableCell>(cell))
        if (auto c = objc::cast<ui::Control>(control->control())) c->setEnabled(on);
    return cell;
}

Ref<TableCell> ListController::cellFor(const Id& specifier) const {
    // After a reload the old cells stay in cells_ until the next cellForRow, so they are withheld
    // here once the list has changed.
    if (cellsFor_ != specifiersIvar) return nullptr;
    for (const auto& [s, cell] : cells_)
        if (s == specifier) return cell;
    return nullptr;
}

Id ListController::cellForRow(Id, Id indexPath) {
    Id specifier = specifierAtIndexPath(indexPath);
    auto s = specifierOf(specifier);
    // A path that leads to no specifier gets an empty cell, so the table still receives one.
    if (!s) return objc::make<ui::TableViewCell>();
    if (cellsFor_ != specifiersIvar) {
        // A new list: the old cells belonged to specifiers that are gone.
        cells_.clear();
        // Holding the list keeps it alive, so a later list cannot take its address and be mistaken
        // for it.
        cellsFor_ = specifiersIvar;
    }
    Ref<TableCell> cell = cellFor(specifier);
    if (!cell) {
        cell = makeCell(specifier);
        cells_.emplace_back(specifier, cell);
    }
    // Runs for reused cells too, which is how reloading a row shows a changed value. A target that
    // lacks the getter is passed over and the cell stays as it is, unlike a missing action in
    // didSelectRow.
    if (s->getter()) {
        Id target = s->target();
        if (target && objc::respondsTo(target.get(), s->getter())) cell->showValue(objc::send<Id>(target, s->getter(), specifier));
    }
    return cell;
}

// The target is held in a local reference during the send, so it survives an action that drops the
// last other reference to it.
void ListController::didSelectRow(Id, Id indexPath) {
    auto s = specifierOf(specifierAtIndexPath(indexPath));
    if (!s || !s->action()) return;
    // Sent as the platform sends it: a target that does not answer raises (an unrecognized
    // selector) and, uncaught, ends the app; a target that is gone receives nothing.
    if (Id target = s->target()) objc::send<void>(target, s->action(), Id(s));
}

void ListController::registerClass() {
    using objc::Object;
    using objc::Sel;
    // These names are what panes override and the table sends, so each must match its selector
    // exactly, with one colon per argument. The two entries with empty bodies do nothing but
    // answer, so sending them, or calling them from a subclass through super, raises no
    // unrecognized selector. bundle is registered without a setter; setBundle can be called only
    // from C++.
    objc::define<ListController>("PSListController", "UIViewController")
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
}

} // namespace ps
