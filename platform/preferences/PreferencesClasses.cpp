// Registers the list-controller framework's classes under the platform's names. Each class
// registers its own selectors in its own file; this one calls them, superclasses first, so the
// order does not depend on the linker. UIKit's classes exist by then: this library's
// initialisers run after those of the libraries it links.
#include "ControlTableCell.h"
#include "EditableTableCell.h"
#include "ListController.h"
#include "ListItemsController.h"
#include "Specifier.h"

namespace ps {

namespace {
[[maybe_unused]] const bool registered = [] {
    Specifier::registerClass();
    TableCell::registerClass();
    ControlTableCell::registerClass();
    SwitchTableCell::registerClass();
    EditableTableCell::registerClass();
    ListController::registerClass();
    ListItemsController::registerClass();
    return true;
}();
} // namespace

} // namespace ps
