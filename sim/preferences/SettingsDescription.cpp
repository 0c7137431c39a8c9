/*
 * Describes what the Settings app shows as JSON, for the control commands and for noticing
 * changes. describe handles an open list pane and falls back to describeList when the top pane is
 * no ListController; both build their rows with describeRow, so a row reads the same in either
 * place. Values come from the live cells, views and controllers, not from stored settings.
 * Something a pane lacks is mostly given as null, though a few row fields are left out when they
 * do not apply.
 */
#include "SettingsDescription.h"

#include "SettingsHost.h"

#include "foundation/Array.h"
#include "foundation/Number.h"
#include "foundation/String.h"
#include "preferences/ControlTableCell.h"
#include "preferences/EditableTableCell.h"
#include "preferences/ListController.h"
#include "preferences/Specifier.h"
#include "preferences/SpecifierPlist.h"
#include "uikit/BarButtonItem.h"
#include "uikit/Constants.h"
#include "uikit/Color.h"
#include "uikit/ImageView.h"
#include "uikit/Label.h"
#include "uikit/NavigationItem.h"
#include "uikit/TraitCollection.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sim {

using nlohmann::json;
using objc::Id;
using objc::Ref;
using ps::ListController;
using ps::Specifier;

namespace {

// Anything that is not an array, null included, gives an empty list, so callers can loop without a
// check.
std::vector<Id> items(const Id& o) {
    auto a = objc::cast<ns::Array>(o);
    return a ? a->items() : std::vector<Id>{};
}

// The first view of a kind in a tree, depth first.
template <class T> Ref<T> findView(const Id& root) {
    // The root itself is tested before its subviews, and a root that is no view ends the search
    // with null.
    auto v = objc::cast<ui::View>(root);
    if (!v) return nullptr;
    if (auto t = objc::cast<T>(root)) return t;
    for (const auto& sub : v->subviewList())
        if (auto t = findView<T>(Id(sub))) return t;
    return nullptr;
}

json valueJson(const Id& v) {
    if (!v) return nullptr;
    if (auto n = objc::cast<ns::Number>(v)) {
        // Booleans are tested first, because they are Numbers too and would otherwise come out as
        // 1 or 0.
        if (n->isBool()) return n->boolValue();
        if (n->kind() == ns::Number::Kind::Double) return n->doubleValue();
        return n->integerValue();
    }
    if (objc::cast<ns::String>(v)) return ns::text(v);
    // Other objects have no JSON form here, so their description text stands in.
    return v->description();
}

// "#rrggbb" of a colour, with its alpha apart.
json colorJson(const Id& color) {
    auto c = objc::cast<ui::Color>(color);
    if (!c) return nullptr;
    // Clamping keeps each channel to two hex digits, which the buffer of 8 relies on: "#", six
    // digits and the terminator. A channel of 0.5 gives 127.5, rounded to 128, or "80".
    auto channel = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", channel(c->red()), channel(c->green()), channel(c->blue()));
    return {{"rgb", hex}, {"alpha", c->alpha()}};
}

// The appearance a view controller is drawn in, as its trait collection reports it.
const char* appearanceOf(const Id& controller) {
    // The controller is asked by message, so its own answer counts. Any style other than dark, an
    // unspecified one included, is reported as light.
    Id traits = objc::send<Id>(controller, "traitCollection");
    return objc::send<int64_t>(traits, "userInterfaceStyle") == ui::UIUserInterfaceStyleDark ? "dark" : "light";
}

json frameJson(const ui::CGRect& r) { return json::array({r.origin.x, r.origin.y, r.size.width, r.size.height}); }

// Finds the section number a group heading has in the table. Rows before the first group form a
// section 0 without a heading and push each group up by one: in row, A, row, B, group A is section
// 1 and B is 2. Without that leading row they are 0 and 1. A group not in the list gives -1.
int64_t sectionOfGroup(ListController* p, const Ref<Specifier>& group) {
    int64_t section = -1;
    bool rowsBefore = false;
    for (const Id& o : items(p->specifiersIvar)) {
        auto s = objc::cast<Specifier>(o);
        if (!s) continue;
        if (s->cellType() == ps::PSGroupCell) ++section;
        else if (section < 0) rowsBefore = true;
        if (s == group) return rowsBefore ? section + 1 : section;
    }
    return -1;
}

} // namespace

// Describes one specifier through the cell that shows it. A group heading has no cell, so its
// value and enabled are null and the casts to cell kinds below find nothing. "visible" is left to
// the caller, which knows how the row is placed.
json SettingsDescription::describeRow(ListController* p, const Ref<Specifier>& s) {
    json row;
    row["label"] = s->name() ? json(ns::text(s->name())) : json(nullptr);
    row["cell"] = Specifier::cellTypeName(s->cellType());
    Id key = s->property("key");
    // A key that is missing or is not a string is reported as null.
    row["key"] = objc::cast<ns::String>(key) ? json(ns::text(key)) : json(nullptr);
    auto cell = s->cellType() == ps::PSGroupCell ? Ref<ps::TableCell>() : p->cellFor(s);
    row["value"] = cell ? valueJson(cell->currentValue()) : json(nullptr);
    row["enabled"] = cell ? json(cell->isUserInteractionEnabled()) : json(nullptr);
    if (Id footer = s->property("footerText"); objc::cast<ns::String>(footer)) row["footerText"] = ns::text(footer);
    if (auto edit = objc::cast<ps::EditableTableCell>(cell)) {
        row["textFieldAlpha"] = edit->field()->alpha();
        row["placeholder"] = edit->field()->placeholder() ? json(ns::text(edit->field()->placeholder())) : json(nullptr);
    }
    // controlEnabled is the switch's own state, apart from "enabled", which tells whether the cell
    // as a whole takes touches.
    if (auto sw = objc::cast<ps::SwitchTableCell>(cell); sw && sw->switchControl())
        row["controlEnabled"] = sw->switchControl()->isEnabled();
    // What the row shows beside its label (a selection list's chosen title), its check mark (a
    // choice of a list), and whether a tap does something of the pane's own (its action).
    if (cell && cell->detailText()->text() && s->cellType() == ps::PSLinkListCell)
        row["detailText"] = ns::text(cell->detailText()->text());
    if (cell && cell->accessoryType() == ui::UITableViewCellAccessoryCheckmark) row["checked"] = true;
    if (s->action()) row["action"] = s->action()->name;
    return row;
}

// Describes the app's first list, where no pane is open: the depth is 0, there is nothing to go
// back to, and the fields that belong to a pane's title view and header are null.
json SettingsDescription::describeList(const SettingsHost& host) {
    json rows = json::array();
    auto list = host.appList();
    for (const Id& o : items(list->specifiersIvar)) {
        auto s = objc::cast<Specifier>(o);
        const SettingsHost::Entry* e = host.entryOfListRow(o);
        // Specifiers that stand for no entry, such as any the host does not know, are passed over,
        // so rows may be fewer than the list's specifiers.
        if (!s || !e) continue;
        json row;
        if (e->isRow) {
            // The entry is the row itself: described as a pane's row is.
            row = describeRow(list.get(), s);
            row["visible"] = true;
        } else {
            // An entry that opens a pane is described from the host's record, without asking for a
            // cell, in the shape of a link row.
            row = {{"label", e->label}, {"cell", "PSLinkCell"}, {"key", nullptr}, {"value", nullptr},
                   {"enabled", true}, {"visible", true}};
        }
        if (!e->iconPath.empty()) row["icon"] = e->iconPath;
        rows.push_back(row);
    }
    return {{"pane", nullptr}, {"depth", 0}, {"title", "Settings"}, {"canGoBack", false}, {"titleLabel", nullptr},
            {"appearance", ui::TraitCollection::current()->isDark() ? "dark" : "light"},
            {"iconAlpha", nullptr}, {"headerImageFrame", nullptr}, {"rightBarButton", nullptr}, {"rows", rows}};
}

json SettingsDescription::describe(const SettingsHost& host) {
    auto p = objc::cast<ListController>(host.topPane());
    if (!p) return describeList(host);
    json out;
    out["pane"] = p->isa()->name();
    out["depth"] = host.depth();
    out["title"] = p->title() ? json(ns::text(p->title())) : json(nullptr);
    out["canGoBack"] = true;
    out["appearance"] = appearanceOf(Id(p));
    // The back button carries the title of the pane beneath. When that gives no string, as with an
    // untitled pane, "Settings" is used.
    Id backTitle = objc::send<Id>(host.belowTopPane(), "title");
    out["backTitle"] = objc::cast<ns::String>(backTitle) ? json(ns::text(backTitle)) : json("Settings");
    auto item = objc::cast<ui::NavigationItem>(p->navigationItem());
    Id titleView = item->titleView();
    // A pane may set a view of its own as title, with the label nested at any depth; the first one
    // found depth first is taken, and the icon below is found the same way.
    auto label = findView<ui::Label>(titleView);
    out["titleLabel"] = label ? json{{"text", label->text() ? json(ns::text(label->text())) : json(nullptr)},
                                     {"alpha", label->alpha()}}
                              : json(nullptr);
    // The title label's own text colour, {rgb, alpha}; null: the platform's label colour.
    out["titleLabelColor"] = label && label->hasOwnTextColor() ? colorJson(label->textColor()) : json(nullptr);
    auto icon = findView<ui::ImageView>(titleView);
    out["iconAlpha"] = icon ? json(icon->alpha()) : json(nullptr);
    auto table = objc::cast<ui::TableView>(p->table());
    // The first image view in the table's header, if there is one; its frame is in its superview's
    // coordinates, not the screen's.
    auto header = findView<ui::ImageView>(table->tableHeaderView());
    out["headerImageFrame"] = header ? frameJson(header->frame()) : json(nullptr);
    auto right = objc::cast<ui::BarButtonItem>(item->rightBarButtonItem());
    out["rightBarButton"] = right ? json(ns::text(right->title())) : json(nullptr);
    // Only the vertical offset, in points, which is what scrolling changes.
    out["contentOffset"] = table->contentOffset().y;
    // The colour the pane's appearance settings tint it with (switches, bar buttons), "#rrggbb".
    out["tintColor"] = nullptr;
    // Stays null when the table gives no colour; alpha is not reported here, unlike for the title
    // label.
    if (auto tint = objc::cast<ui::Color>(table->tintColor())) {
        auto channel = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%02x%02x%02x", channel(tint->red()), channel(tint->green()), channel(tint->blue()));
        out["tintColor"] = hex;
    }

    json rows = json::array();
    for (const Id& o : items(p->specifiersIvar)) {
        auto s = objc::cast<Specifier>(o);
        // Entries that are not specifiers are skipped, as sectionOfGroup also does, which keeps
        // the section numbers in step with these rows.
        if (!s) continue;
        json row = describeRow(p.get(), s);
        // A group heading shows while any row of its section does.
        bool shown = false;
        if (s->cellType() != ps::PSGroupCell) {
            shown = SettingsHost::isOnScreen(p.get(), s);
        } else {
            // The group's members are looked up by section number. The heading itself is left out
            // of the test, so a group without rows is reported as not visible, whatever its
            // footer.
            Id group = p->specifiersInGroup(sectionOfGroup(p.get(), s));
            for (const Id& member : items(group))
                if (member != Id(s) && SettingsHost::isOnScreen(p.get(), member)) shown = true;
        }
        row["visible"] = shown;
        rows.push_back(row);
    }
    out["rows"] = rows;
    return out;
}

} // namespace sim
