#pragma once
// PSListItemsController: the pane a selection list opens (a PSLinkListCell row whose "detail" is
// PSListItemsController). Its rows are the list row's titles, one PSListItemCell per value in
// the row's order; the row's current value carries a check mark. Tapping one sets its value
// through the list row (the row's target's setter, which stores it and posts the row's
// notification), has the pane it was opened from show the row again, and goes back.
//
// Registered as "PSListItemsController" (a "PSListController") with specifiers,
// tableView:cellForRowAtIndexPath:, tableView:didSelectRowAtIndexPath:, listItemSelected:.
// Main thread only.
#include "ListController.h"

namespace ps {

class ListItemsController : public ListController {
public:
    static void registerClass();
    // Made from the list row (`specifier`) on first request; an empty list without one.
    Id specifiers();
    Id cellForRow(Id table, Id indexPath);
    void didSelectRow(Id table, Id indexPath);
    void listItemSelected(Id indexPath);

private:
    // The list row's value now, read through its target's getter.
    Id rowValue() const;
};

} // namespace ps
