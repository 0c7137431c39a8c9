/*
 * Plays the part of the Settings app: it reads entry plists, loads the chosen entry's bundle,
 * makes its list controller and pushes it on an inner navigation stack, then acts on the top pane
 * and reports it as JSON. The plain list of entries sits at the bottom of that stack, so "no pane
 * open" means that it is on top. Opening an entry and opening a row both end in showPane, which
 * prepares the pane before it appears. Acting on a row first requires it to be on screen and
 * enabled, and requests that cannot be met throw SettingsError.
 */
#include "SettingsHost.h"

#include "ControlTableCell.h"
#include "EditableTableCell.h"
#include "ListController.h"
#include "Specifier.h"
#include "SpecifierPlist.h"

#include "foundation/Array.h"
#include "foundation/Bundle.h"
#include "foundation/DeviceRoot.h"
#include "foundation/Dictionary.h"
#include "foundation/DynamicLoader.h"
#include "foundation/Log.h"
#include "foundation/Number.h"
#include "foundation/PropertyList.h"
#include "foundation/String.h"
#include "uikit/BarButtonItem.h"
#include "uikit/Color.h"
#include "uikit/ImageView.h"
#include "uikit/Label.h"
#include "uikit/NavigationController.h"
#include "uikit/NavigationItem.h"

#include <dlfcn.h>

using objc::send;

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace ps {

using nlohmann::json;

namespace {

// None for null and for other controllers, including the entries list, which is a plain view
// controller. The host tells panes from the list by this.
Ref<ListController> pane(const Id& o) { return objc::cast<ListController>(o); }

// Returns a copy, so a loop over it stays valid even if a message sent inside the loop makes the
// pane replace its list. Null or a non-array gives an empty vector.
std::vector<Id> items(const Id& o) {
    auto a = objc::cast<ns::Array>(o);
    return a ? a->items() : std::vector<Id>{};
}

// The table hands out a cell only for a row it is showing, so a row scrolled away counts as not
// visible. A group heading has no index path and gives false here; describe works its visibility
// out from its rows.
bool visible(ListController* p, const Id& specifier) {
    Id path = p->indexPathForSpecifier(specifier);
    auto table = objc::cast<ui::TableView>(p->table());
    return path && table && table->cellForRowAtIndexPath(path);
}

// The first view of a kind in a tree, depth first.
template <class T> Ref<T> findView(const Id& root) {
    auto v = objc::cast<ui::View>(root);
    if (!v) return nullptr;
    // The root itself is tested before its children, so a title view that is itself a label is
    // found. A null root ends the search with none.
    if (auto t = objc::cast<T>(root)) return t;
    for (const auto& sub : v->subviewList())
        if (auto t = findView<T>(Id(sub))) return t;
    return nullptr;
}

json valueJson(const Id& v) {
    if (!v) return nullptr;
    if (auto n = objc::cast<ns::Number>(v)) {
        // Booleans are numbers too, so this test must come first; otherwise a switch would be
        // reported as 1 or 0 instead of true or false.
        if (n->isBool()) return n->boolValue();
        if (n->kind() == ns::Number::Kind::Double) return n->doubleValue();
        return n->integerValue();
    }
    if (objc::cast<ns::String>(v)) return ns::text(v);
    // Objects with no JSON form here, such as arrays or dates, are reported by their description
    // text.
    return v->description();
}

json frameJson(const ui::CGRect& r) { return json::array({r.origin.x, r.origin.y, r.size.width, r.size.height}); }

// Numbers sections as the pane does, where rows before the first group take section 0 and push the
// groups up by one. For row A, group G, row B, group H: A sets rowsBefore, G raises section to 0
// and returns 1, H raises it to 1 and returns 2. Without A, G is 0 and H is 1. A group not in the
// list gives -1.
int64_t sectionOfGroup(ListController* p, const Ref<Specifier>& group) {
    int64_t section = -1;
    bool rowsBefore = false;
    for (const Id& o : items(p->specifiersIvar)) {
        auto s = objc::cast<Specifier>(o);
        if (!s) continue;
        if (s->cellType() == PSGroupCell) ++section;
        else if (section < 0) rowsBefore = true;
        if (s == group) return rowsBefore ? section + 1 : section;
    }
    return -1;
}

void appear(ListController* p) {
    // Sent as a message so that a pane's override runs, and sent first so that the list exists
    // before the table reloads from it. The offset is set after the reload and before
    // viewDidAppear:, so the pane sees its table at rest when that message arrives.
    objc::send<Id>(p, "specifiers");
    auto table = objc::cast<ui::TableView>(p->table());
    table->reloadData();
    table->setContentOffset({0, SettingsHost::restingOffset});
    objc::send<void>(p, "viewDidAppear:", true);
}

} // namespace

SettingsHost::SettingsHost() : outer_(objc::make<ui::NavigationController>()), inner_(objc::make<ui::NavigationController>()) {
    // The inner stack starts at the app's list of entries; panes go above it.
    Ref<ui::ViewController> list = objc::make<ui::ViewController>();
    // A pane opened straight from the list reports this as its back title, since describe asks the
    // controller below for its title.
    list->setTitle(ns::str("Settings"));
    inner_->push(list, false);
    outer_->push(inner_, false);
}

SettingsHost::~SettingsHost() { closeAll(); }

std::vector<SettingsEntry> SettingsHost::entries() const {
    std::vector<SettingsEntry> out;
    const std::string dir = ns::DeviceRoot::resolve(entriesDirectory);
    std::error_code ec;
    // A missing directory means no entries rather than an error; the error code overload keeps the
    // test from throwing.
    if (dir.empty() || !std::filesystem::is_directory(dir, ec)) return out;
    for (const auto& file : std::filesystem::directory_iterator(dir, ec)) {
        if (file.path().extension() != ".plist") continue;
        const std::string name = file.path().filename().string();
        auto read = ns::PropertyList::readFile(file.path().string());
        auto top = objc::cast<ns::Dictionary>(read.value);
        // An unreadable file, or one whose top level is no dictionary, leaves entry null and is
        // skipped below with a log line, so one bad plist does not hide the others.
        auto entry = top ? objc::cast<ns::Dictionary>(top->objectForKey("entry")) : Ref<ns::Dictionary>();
        SettingsEntry e;
        e.label = entry ? entry->stringForKey("label") : std::string();
        e.bundle = entry ? entry->stringForKey("bundle") : std::string();
        if (!entry || e.label.empty() || !SpecifierPlist::isPlainName(e.bundle)) {
            ns::NSLog("Settings: entry %s is not a dictionary \"entry\" with a label and a plain bundle name; skipped", name);
            continue;
        }
        e.cell = entry->stringForKey("cell");
        e.detail = entry->stringForKey("detail");
        e.icon = entry->stringForKey("icon");
        Id isController = entry->objectForKey("isController");
        // Sending boolValue accepts a number or a string such as "1" in the plist; an absent key
        // counts as false.
        e.isController = isController && objc::send<bool>(isController, "boolValue");
        e.file = std::string(entriesDirectory) + "/" + name;
        e.properties = entry;
        out.push_back(std::move(e));
    }
    // Directory order is unspecified, so sorting keeps the list stable between runs. The
    // comparison is by bytes: "Zoom" comes before "apple".
    std::sort(out.begin(), out.end(), [](const SettingsEntry& a, const SettingsEntry& b) { return a.label < b.label; });
    return out;
}

json SettingsHost::describeEntries() const {
    json list = json::array();
    for (const auto& e : entries())
        list.push_back({{"label", e.label}, {"bundle", e.bundle}, {"cell", e.cell}, {"detail", e.detail}, {"icon", e.icon},
                        {"isController", e.isController}});
    return list;
}

void SettingsHost::closeAll() {
    while (inner_->stack().size() > 1) inner_->pop(false);
}

Id SettingsHost::openEntry(const std::string& label) {
    std::vector<SettingsEntry> all = entries();
    auto it = std::find_if(all.begin(), all.end(), [&](const SettingsEntry& e) { return e.label == label; });
    // The entries are read afresh on each call, so a plist added since the last one is found. If
    // two entries share a label, the first in the sorted list is opened.
    if (it == all.end()) throw SettingsError("the Settings app has no entry \"" + label + "\"");
    const std::string bundlePath = std::string(bundlesDirectory) + "/" + it->bundle + ".bundle";
    Ref<ns::Bundle> bundle = ns::Bundle::withPath(bundlePath);
    if (!bundle) throw SettingsError("entry \"" + label + "\": no bundle at " + bundlePath);
    auto info = objc::cast<ns::Dictionary>(bundle->infoDictionary());
    const std::string executable = info ? info->stringForKey("CFBundleExecutable") : std::string();
    if (!SpecifierPlist::isPlainName(executable))
        throw SettingsError("entry \"" + label + "\": the bundle's Info.plist names no plain CFBundleExecutable");
    // The load must come before the class lookup, because the bundle's classes are registered by
    // loading its code. RTLD_NOW makes an unresolved symbol fail here, with a message, rather than
    // later at a call; RTLD_GLOBAL lets libraries loaded afterwards use its symbols.
    if (!ns::DynamicLoader::open(bundlePath + "/" + executable, RTLD_NOW | RTLD_GLOBAL))
        throw SettingsError("entry \"" + label + "\": cannot load " + bundlePath + "/" + executable + ": " +
                            ns::DynamicLoader::lastError());
    std::string className = info ? info->stringForKey("NSPrincipalClass") : std::string();
    // The bundle's own principal class wins; the entry's "detail" is used only when the Info.plist
    // names none.
    if (className.empty()) className = it->detail;
    objc::Class* cls = objc::getClass(className);
    if (!cls || !cls->isSubclassOf(objc::getClass("PSListController")))
        throw SettingsError("entry \"" + label + "\": " + (className.empty() ? "no controller class" : className) +
                            " is no list controller class");

    Ref<Specifier> s = objc::make<Specifier>();
    s->setName(ns::str(it->label));
    // An absent or unknown cell name gives -1, and the entry is then treated as a link row.
    s->setCellType(Specifier::cellTypeFromName(it->cell) < 0 ? PSLinkCell : Specifier::cellTypeFromName(it->cell));
    s->setDetailControllerClass(Id(cls));
    // The entry's keys are copied onto the specifier, so the pane can read them as properties of
    // the row that opened it.
    if (auto entry = objc::cast<ns::Dictionary>(it->properties))
        for (const auto& [k, v] : entry->entries()) s->setProperty(v, ns::str(k));

    // The checks above throw before this point and leave the current pane open. From here on the
    // old panes are gone, even if init then gives no controller.
    closeAll();
    Id controller = objc::send<Id>(objc::send<Id>(cls, "alloc"), "init");
    if (!controller) throw SettingsError("entry \"" + label + "\": " + className + " init gave no controller");
    return showPane(controller, s, bundle);
}

Id SettingsHost::showPane(Id controller, Id specifier, Id bundle) {
    auto p = pane(controller);
    if (!p) throw SettingsError("not a list controller: " + (controller ? controller->description() : std::string("none")));
    // The bundle and specifier must be set before the push and appear, since the pane may load its
    // plist from that bundle, or read its specifier, as soon as its view or list is asked for.
    p->setBundle(std::move(bundle));
    objc::send<void>(p, "setSpecifier:", specifier);
    inner_->push(p, true);
    appear(p.get());
    return p;
}

// None while the entries list is on top, which callers take to mean that no pane is open.
Id SettingsHost::topPane() const {
    Id top = inner_->topViewController();
    return pane(top) ? top : Id();
}

size_t SettingsHost::depth() const { return inner_->stack().size() - 1; }

namespace {
Ref<ListController> requirePane(const Id& top) {
    auto p = pane(top);
    if (!p) throw SettingsError("no settings pane is open (simdevice settings open)");
    return p;
}

// Reads the list the pane already holds, without asking for it again. Group headings are passed
// over, so a heading with the same text does not hide a row; of two rows with one label, the first
// wins.
Ref<Specifier> rowWithLabel(ListController* p, const std::string& label) {
    for (const Id& o : items(p->specifiersIvar))
        if (auto s = objc::cast<Specifier>(o); s && s->cellType() != PSGroupCell && ns::text(s->name()) == label) return s;
    return nullptr;
}

// Visibility is tested first, so a row that is both off screen and disabled is reported as off
// screen. A row for which no cell has been made cannot be greyed out and passes the second test.
void requireUsable(ListController* p, const Ref<Specifier>& s, const std::string& what) {
    if (!visible(p, s)) throw SettingsError(what + " is not on screen (scroll to it first)");
    auto cell = p->cellFor(s);
    if (cell && !cell->isUserInteractionEnabled()) throw SettingsError(what + " is greyed out");
}
} // namespace

Id SettingsHost::openRow(const std::string& label) {
    auto p = requirePane(topPane());
    auto s = rowWithLabel(p.get(), label);
    if (!s) throw SettingsError("the pane has no row \"" + label + "\"");
    requireUsable(p.get(), s, "row \"" + label + "\"");
    Id cls = s->detailControllerClass();
    if (!cls) throw SettingsError("row \"" + label + "\" opens no pane");
    Id controller = objc::send<Id>(objc::send<Id>(cls, "alloc"), "init");
    if (!controller) throw SettingsError("row \"" + label + "\": its pane's init gave no controller");
    // The row's own specifier becomes the new pane's specifier, and the child inherits this pane's
    // bundle so that its plists are found in the same place.
    return showPane(controller, s, p->bundle());
}

void SettingsHost::back() {
    // Without this check the entries list itself could be popped, and the stack must keep it at
    // the bottom.
    if (!topPane()) throw SettingsError("no settings pane is open");
    inner_->pop(true);
}

void SettingsHost::set(const std::string& key, const std::string& text) {
    auto p = requirePane(topPane());
    Ref<Specifier> s;
    // Rows are matched by their "key" property, not by label, and the first match is taken.
    for (const Id& o : items(p->specifiersIvar))
        if (auto sp = objc::cast<Specifier>(o); sp && ns::equals(sp->property("key"), key)) {
            s = sp;
            break;
        }
    if (!s) throw SettingsError("the pane has no row with key \"" + key + "\"");
    requireUsable(p.get(), s, "row \"" + key + "\"");
    auto cell = p->cellFor(s);
    Id value;
    if (auto sw = objc::cast<SwitchTableCell>(cell)) {
        std::string t = text;
        // The cast to unsigned char matters: tolower is undefined for negative values, which plain
        // char can hold for non-ASCII text. "ON" and "Yes" become "on" and "yes" before the
        // comparison.
        std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
        bool on;
        if (t == "on" || t == "true" || t == "yes" || t == "1") on = true;
        else if (t == "off" || t == "false" || t == "no" || t == "0") on = false;
        else throw SettingsError("row \"" + key + "\" is a switch: give on or off");
        // A pane can disable the switch alone while its row still takes touches, so the row check
        // above does not cover this case.
        if (sw->switchControl() && !sw->switchControl()->isEnabled()) throw SettingsError("row \"" + key + "\" is greyed out");
        sw->switchControl()->setOn(on);
        value = ns::boolean(on);
    } else if (auto edit = objc::cast<EditableTableCell>(cell)) {
        edit->field()->setText(ns::str(text));
        // Read back from the field, so the setter gets what the field holds after the change
        // rather than the raw argument.
        value = edit->field()->text();
    } else {
        throw SettingsError("row \"" + key + "\" takes no value from the user");
    }
    Id target = s->target();
    // The control is changed before the setter runs, as with a real touch, so a setter that looks
    // at the cell sees the new state. If the target does not answer the setter, nothing is sent
    // and no error is raised.
    if (s->setter() && target && objc::respondsTo(target.get(), s->setter()))
        objc::send<void>(target, s->setter(), value, Id(s));
}

void SettingsHost::scroll(double y) {
    auto p = requirePane(topPane());
    // The offset uses the same scale as "contentOffset" in describe. Scrolling changes which rows
    // count as visible, and so which ones set, tap and openRow accept.
    objc::cast<ui::TableView>(p->table())->setContentOffset({0, y});
}

void SettingsHost::tap(const std::string& title) {
    if (!topPane()) {
        // The app's own list: its rows are the entries.
        openEntry(title);
        return;
    }
    auto p = requirePane(topPane());
    auto item = objc::cast<ui::NavigationItem>(p->navigationItem());
    // Bar buttons are tried before rows, right before left, so a bar button hides a row with the
    // same title.
    for (const Id& button : {item->rightBarButtonItem(), item->leftBarButtonItem()})
        if (auto b = objc::cast<ui::BarButtonItem>(button); b && ns::text(b->title()) == title) {
            b->tap();
            return;
        }
    auto s = rowWithLabel(p.get(), title);
    // A link row without a detail class does not match here and ends in the error below, because
    // there is no pane to open.
    if (s && s->detailControllerClass() && (s->cellType() == PSLinkCell || s->cellType() == PSLinkListCell)) {
        openRow(title);
        return;
    }
    if (!s || s->cellType() != PSButtonCell)
        throw SettingsError("no bar button, button row or link row \"" + title + "\" on the pane");
    requireUsable(p.get(), s, "button \"" + title + "\"");
    Id target = s->target();
    // The action gets the specifier as its one argument, unlike a setter, which gets the value
    // first.
    if (s->action() && target && objc::respondsTo(target.get(), s->action())) objc::send<void>(target, s->action(), Id(s));
}

json SettingsHost::describeList() const {
    json rows = json::array();
    for (const auto& e : entries()) {
        json row{{"label", e.label}, {"cell", "PSLinkCell"}, {"key", nullptr}, {"value", nullptr},
                 {"enabled", true}, {"visible", true}};
        // The name is joined into a path, so it must be a plain one; otherwise the row carries no
        // icon key.
        if (SpecifierPlist::isPlainName(e.icon))
            row["icon"] = std::string(bundlesDirectory) + "/" + e.bundle + ".bundle/" + e.icon;
        rows.push_back(row);
    }
    return {{"pane", nullptr}, {"depth", 0}, {"title", "Settings"}, {"canGoBack", false}, {"titleLabel", nullptr},
            {"iconAlpha", nullptr}, {"headerImageFrame", nullptr}, {"rightBarButton", nullptr}, {"rows", rows}};
}

json SettingsHost::describe() const {
    if (!topPane()) return describeList();
    auto p = requirePane(topPane());
    json out;
    out["pane"] = p->isa()->name();
    out["depth"] = depth();
    out["title"] = p->title() ? json(ns::text(p->title())) : json(nullptr);
    out["canGoBack"] = true;
    const auto& stack = inner_->stack();
    // With one pane open the stack holds the entries list and the pane, so index 2 - 2 = 0 is the
    // list. A title that is no string falls back to "Settings".
    Id below = stack.size() >= 2 ? Id(stack[stack.size() - 2]) : Id();
    Id backTitle = send<Id>(below, "title");
    out["backTitle"] = objc::cast<ns::String>(backTitle) ? json(ns::text(backTitle)) : json("Settings");
    auto item = objc::cast<ui::NavigationItem>(p->navigationItem());
    Id titleView = item->titleView();
    auto label = findView<ui::Label>(titleView);
    out["titleLabel"] = label ? json{{"text", label->text() ? json(ns::text(label->text())) : json(nullptr)},
                                     {"alpha", label->alpha()}}
                              : json(nullptr);
    auto icon = findView<ui::ImageView>(titleView);
    out["iconAlpha"] = icon ? json(icon->alpha()) : json(nullptr);
    auto table = objc::cast<ui::TableView>(p->table());
    auto header = findView<ui::ImageView>(table->tableHeaderView());
    out["headerImageFrame"] = header ? frameJson(header->frame()) : json(nullptr);
    auto right = objc::cast<ui::BarButtonItem>(item->rightBarButtonItem());
    out["rightBarButton"] = right ? json(ns::text(right->title())) : json(nullptr);
    out["contentOffset"] = table->contentOffset().y;
    // The colour the pane's appearance settings tint it with (switches, bar buttons), "#rrggbb".
    out["tintColor"] = nullptr;
    if (auto tint = objc::cast<ui::Color>(table->tintColor())) {
        // Clamping keeps each channel at two hex digits: 0.5 gives 127.5, rounded to 128 and
        // printed as 80, while 1.2 is cut to 1.0 and printed as ff. The eight-byte buffer fits
        // "#", six digits and the final zero exactly.
        auto channel = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%02x%02x%02x", channel(tint->red()), channel(tint->green()), channel(tint->blue()));
        out["tintColor"] = hex;
    }

    json rows = json::array();
    for (const Id& o : items(p->specifiersIvar)) {
        auto s = objc::cast<Specifier>(o);
        if (!s) continue;
        json row;
        row["label"] = s->name() ? json(ns::text(s->name())) : json(nullptr);
        row["cell"] = Specifier::cellTypeName(s->cellType());
        Id key = s->property("key");
        row["key"] = objc::cast<ns::String>(key) ? json(ns::text(key)) : json(nullptr);
        // A heading has no cell, so its value and enabled state are reported as null rather than
        // false.
        auto cell = s->cellType() == PSGroupCell ? Ref<TableCell>() : p->cellFor(s);
        row["value"] = cell ? valueJson(cell->currentValue()) : json(nullptr);
        row["enabled"] = cell ? json(cell->isUserInteractionEnabled()) : json(nullptr);
        // A group heading shows while any row of its section does.
        bool shown = false;
        if (s->cellType() != PSGroupCell) {
            shown = visible(p.get(), s);
        } else {
            Id group = p->specifiersInGroup(sectionOfGroup(p.get(), s));
            // The heading itself is left out of the test; a group with no rows is therefore
            // reported as not visible.
            for (const Id& member : items(group))
                if (member != Id(s) && visible(p.get(), member)) shown = true;
        }
        row["visible"] = shown;
        if (Id footer = s->property("footerText"); objc::cast<ns::String>(footer)) row["footerText"] = ns::text(footer);
        if (auto edit = objc::cast<EditableTableCell>(cell)) {
            row["textFieldAlpha"] = edit->field()->alpha();
            row["placeholder"] = edit->field()->placeholder() ? json(ns::text(edit->field()->placeholder())) : json(nullptr);
        }
        // Reported apart from "enabled", which covers the row: a switch can be off limits while
        // its row is not.
        if (auto sw = objc::cast<SwitchTableCell>(cell); sw && sw->switchControl())
            row["controlEnabled"] = sw->switchControl()->isEnabled();
        rows.push_back(row);
    }
    out["rows"] = rows;
    return out;
}

} // namespace ps
