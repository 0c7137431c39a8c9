#pragma once
// PSListController: a settings pane, a view controller whose view is a grouped table of its
// specifiers. A group specifier (PSGroupCell) starts a section and is not itself a row; rows
// before the first group form section 0.
//
// Registered as "PSListController" (a "UIViewController") with the ivars `_specifiers` and
// `_specifier` and: specifiers, loadSpecifiersFromPlistName:target:, readPreferenceValue:,
// setPreferenceValue:specifier:, specifierAtIndex:, specifierAtIndexPath:,
// indexPathForSpecifier:, indexOfSpecifier:, specifiersInGroup:, table, specifier,
// setSpecifier:, reloadSpecifiers, reloadSpecifier:, shouldReloadSpecifiersOnResume, bundle,
// loadView, and the table's data source and delegate messages (numberOfSectionsInTableView:,
// tableView:numberOfRowsInSection:, tableView:cellForRowAtIndexPath:,
// tableView:willDisplayCell:forRowAtIndexPath:, tableView:didSelectRowAtIndexPath:,
// scrollViewDidScroll:), parentController, setParentController:.
//
// Selecting a row with an "action" sends the action to the row's target (the pane) with the
// specifier; a target that lacks it raises NSInvalidArgumentException (unrecognized selector). A row's "cellClass" names its cell's class; one this process lacks (or that is no
// PSTableCell) gives the row its kind's plain cell, told once per class in the system log.
//
// Values: the base reads a row's value from its "defaults" domain through the platform's
// preference calls (cfprefs), else its "default"; it sets a change there, synchronises the
// domain and posts the row's "PostNotification". Cells are made once per specifier and kept while the specifier list
// stands; their enabled state is set when they are made (from the row's "enabled", default
// true) and afterwards only by the pane. Main thread only.
#include "TableCell.h"

#include "uikit/TableView.h"
#include "uikit/ViewController.h"

#include <string>
#include <vector>

namespace ps {

using objc::Id;
using objc::Ref;

class ListController : public ui::ViewController {
public:
    static void registerClass();
    ~ListController() override;

    // The list the data source shows: `specifiers`, sent so that a pane's own version runs.
    Id specifiers();
    Id loadSpecifiersFromPlistName(Id name, Id target);
    Id readPreferenceValue(Id specifier);
    void setPreferenceValue(Id value, Id specifier);

    Id specifierAtIndex(int64_t index) const;
    Id specifierAtIndexPath(Id indexPath);
    // None when the specifier is no row of the pane (absent, or a group heading).
    Id indexPathForSpecifier(Id specifier);
    // NSNotFound when absent.
    int64_t indexOfSpecifier(Id specifier) const;
    Id specifiersInGroup(int64_t group);

    Id table();
    Id specifier() const { return specifierIvar; }
    void setSpecifier(Id specifier) { specifierIvar = std::move(specifier); }
    // Drops the list and asks for it again (`specifiers`), then shows it.
    void reloadSpecifiers();
    void reloadSpecifier(Id specifier);
    bool shouldReloadSpecifiersOnResume() const { return true; }

    // The pane this one was opened from (weak: that pane is below this one on the stack, and
    // outlives it there); none for a first pane.
    Id parentController() const { return Id(parent_); }
    void setParentController(Id parent) { parent_ = parent.get(); }

    // The bundle the pane's plists come from (an NSBundle); the settings host sets it when it
    // makes the pane, and panes opened from a row inherit it.
    Id bundle() const { return bundle_; }
    void setBundle(Id bundle) { bundle_ = std::move(bundle); }

    void loadView();

    // Table data source.
    int64_t numberOfSections(Id table);
    int64_t numberOfRows(Id table, int64_t section);
    Id cellForRow(Id table, Id indexPath);
    // Table delegate: the user tapped the row.
    void didSelectRow(Id table, Id indexPath);

    // The cell made for a specifier, or none (for drivers).
    Ref<TableCell> cellFor(const Id& specifier) const;
    static std::string cellClassFor(int64_t type);

    Id specifiersIvar; // `_specifiers`
    Id specifierIvar;  // `_specifier`

private:
    struct Group {
        Id header; // the group specifier, none for the rows before the first group
        std::vector<Id> rows;
    };
    std::vector<Group> groups();
    Ref<TableCell> makeCell(const Id& specifier);

    Ref<ui::TableView> table_;
    Id bundle_;
    objc::Object* parent_ = nullptr; // weak
    Id cellsFor_; // the specifier list the cells below were made for
    std::vector<std::pair<Id, Ref<TableCell>>> cells_;
};

} // namespace ps
