/*
 * Runs the Settings app's panes on command: finds the entries on the device, opens their list
 * controllers and works their rows as a user would. entries() reads the plists afresh on each
 * call; openEntry() makes a controller from one, out of a loaded bundle or the entry's own rows,
 * and showPane() pushes it. The inner navigation stack is the state the rest relies on: at its
 * bottom is the app's list, and the pane on top is what openRow(), set(), scroll(), tap() and
 * back() act on. A request that cannot be met is thrown as SettingsError.
 */
#include "SettingsHost.h"

#include "SettingsDescription.h"

#include "foundation/Array.h"
#include "foundation/Bundle.h"
#include "foundation/Collation.h"
#include "foundation/DeviceRoot.h"
#include "foundation/Dictionary.h"
#include "foundation/DynamicLoader.h"
#include "foundation/Log.h"
#include "foundation/Number.h"
#include "foundation/PropertyList.h"
#include "foundation/String.h"
#include "preferences/ControlTableCell.h"
#include "preferences/EditableTableCell.h"
#include "preferences/ListController.h"
#include "preferences/Specifier.h"
#include "preferences/SpecifierPlist.h"
#include "uikit/BarButtonItem.h"
#include "uikit/NavigationController.h"
#include "uikit/NavigationItem.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>

namespace sim {

using nlohmann::json;
using ps::ListController;
using ps::Specifier;

namespace {

Ref<ListController> pane(const Id& o) { return objc::cast<ListController>(o); }

std::vector<Id> items(const Id& o) {
    auto a = objc::cast<ns::Array>(o);
    return a ? a->items() : std::vector<Id>{};
}

// The order matters: the controller is asked for its specifiers before the table reloads, and
// viewDidAppear: comes once rows and offset are in place. If the resting offset were -64, the top
// inset would be 64 and the first row would start just below the bars.
void appear(ListController* p) {
    objc::send<Id>(p, "specifiers");
    auto table = objc::cast<ui::TableView>(p->table());
    table->reloadData();
    // Under the status and navigation bars, as the platform places a pushed pane's table.
    table->setAdjustedContentInset({-ui::NavigationController::restingContentOffset(), 0, 0, 0});
    table->setContentOffset({0, ui::NavigationController::restingContentOffset()});
    objc::send<void>(p, "viewDidAppear:", true);
}

} // namespace

SettingsHost::SettingsHost() : outer_(objc::make<ui::NavigationController>()), inner_(objc::make<ui::NavigationController>()) {
    // The inner stack starts at the app's list of entries; panes go above it.
    Ref<ui::ViewController> list = objc::make<ui::ViewController>();
    list->setTitle(ns::str("Settings"));
    // This controller is no ListController, which is how topPane() tells the app's list from a
    // pane.
    inner_->push(list, false);
    outer_->push(inner_, false);
}

SettingsHost::~SettingsHost() { closeAll(); }

std::vector<SettingsHost::Entry> SettingsHost::entries() const {
    std::vector<Entry> out;
    const std::string dir = ns::DeviceRoot::resolve(entriesDirectory);
    std::error_code ec;
    if (dir.empty() || !std::filesystem::is_directory(dir, ec)) return out;
    // Every plist below the directory, in subfolders too, as the platform's preference loader
    // finds them; the walk neither follows links to directories nor stops at an unreadable one.
    std::vector<std::filesystem::path> files;
    const auto options = std::filesystem::directory_options::skip_permission_denied;
    for (std::filesystem::recursive_directory_iterator it(dir, options, ec), end; !ec && it != end; it.increment(ec)) {
        // This check has its own error code: an error left in ec would end the walk at the loop's
        // condition.
        std::error_code typeError;
        if (it->path().extension() == ".plist" && std::filesystem::is_regular_file(it->path(), typeError))
            files.push_back(it->path());
    }
    for (const auto& file : files) {
        const std::string relative = std::filesystem::relative(file, dir, ec).string();
        const std::string devicePath = std::string(entriesDirectory) + "/" + relative;
        auto read = ns::PropertyList::readFile(file.string());
        auto top = objc::cast<ns::Dictionary>(read.value);
        auto entry = top ? objc::cast<ns::Dictionary>(top->objectForKey("entry")) : Ref<ns::Dictionary>();
        Entry e;
        e.label = entry ? entry->stringForKey("label") : std::string();
        e.bundle = entry ? entry->stringForKey("bundle") : std::string();
        // An entry without a bundle gives its rows itself: the file's own "items".
        const bool ownRows = entry && e.bundle.empty() && objc::cast<ns::Array>(top->objectForKey("items"));
        // The bundle name becomes part of a path, hence the plain-name check; an entry with its
        // own rows has no bundle to check. A rejected file is logged and the remaining ones are
        // still read.
        if (!entry || e.label.empty() || (!ownRows && !ps::SpecifierPlist::isPlainName(e.bundle))) {
            ns::NSLog("Settings: entry %s is not a dictionary \"entry\" with a label and a plain bundle name or rows "
                      "of its own; skipped (%s)", devicePath, read.value ? std::string("no usable entry") : read.error);
            continue;
        }
        e.cell = entry->stringForKey("cell");
        e.detail = entry->stringForKey("detail");
        e.icon = entry->stringForKey("icon");
        Id isController = entry->objectForKey("isController");
        e.isController = isController && objc::send<bool>(isController, "boolValue");
        e.file = devicePath;
        e.properties = entry;
        // A set rows is what makes openEntry() build the pane from the plist instead of loading a
        // bundle.
        if (ownRows) e.rows = top;
        // The label in the device's language, from the bundle's strings table named like the
        // entry's plist (an entry of its own rows: the one beside its plist).
        const std::string table = file.stem().string();
        Ref<ns::Bundle> strings = ns::Bundle::withPath(
            ownRows ? std::filesystem::path(devicePath).parent_path().string()
                    : std::string(bundlesDirectory) + "/" + e.bundle + ".bundle");
        // The label serves as key and as fallback, so an untranslated one stays as it is. From
        // here on the translated label counts: it is sorted by, and openEntry() compares with it.
        if (strings) e.label = ns::text(strings->localizedString(ns::str(e.label), ns::str(e.label), ns::str(table)));
        out.push_back(std::move(e));
    }
    // Entries with equal labels keep the order of the walk, and openEntry() takes the first of
    // them.
    std::stable_sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
        return ns::Collation::compare(a.label, b.label) < 0;
    });
    return out;
}

void SettingsHost::closeAll() {
    while (inner_->stack().size() > 1) inner_->pop(false);
}

// For an entry with a bundle, the checks come first: bundle, Info.plist, load, class. closeAll()
// waits until they have passed, so an error in one of them leaves the open panes as they were.
Id SettingsHost::openEntry(const std::string& label) {
    std::vector<Entry> all = entries();
    auto it = std::find_if(all.begin(), all.end(), [&](const Entry& e) { return e.label == label; });
    if (it == all.end()) throw SettingsError("the Settings app has no entry \"" + label + "\"");
    if (it->rows) return openOwnRows(*it);
    const std::string bundlePath = std::string(bundlesDirectory) + "/" + it->bundle + ".bundle";
    Ref<ns::Bundle> bundle = ns::Bundle::withPath(bundlePath);
    if (!bundle) throw SettingsError("entry \"" + label + "\": no bundle at " + bundlePath);
    auto info = objc::cast<ns::Dictionary>(bundle->infoDictionary());
    const std::string executable = info ? info->stringForKey("CFBundleExecutable") : std::string();
    if (!ps::SpecifierPlist::isPlainName(executable))
        throw SettingsError("entry \"" + label + "\": the bundle's Info.plist names no plain CFBundleExecutable");
    // The load has to come before getClass(), as the bundle's own code may be what defines the
    // controller class. RTLD_NOW makes a missing function fail here, with a message, and not later
    // in the middle of a call.
    if (!ns::DynamicLoader::open(bundlePath + "/" + executable, RTLD_NOW | RTLD_GLOBAL))
        throw SettingsError("entry \"" + label + "\": cannot load " + bundlePath + "/" + executable + ": " +
                            ns::DynamicLoader::lastError());
    // The bundle's principal class wins; the entry's "detail" is used when there is none.
    std::string className = info ? info->stringForKey("NSPrincipalClass") : std::string();
    if (className.empty()) className = it->detail;
    objc::Class* cls = objc::getClass(className);
    if (!cls || !cls->isSubclassOf(objc::getClass("PSListController")))
        throw SettingsError("entry \"" + label + "\": " + (className.empty() ? "no controller class" : className) +
                            " is no list controller class");

    Ref<Specifier> s = objc::make<Specifier>();
    s->setName(ns::str(it->label));
    // A cell name that gives a negative type is treated as a link.
    s->setCellType(Specifier::cellTypeFromName(it->cell) < 0 ? ps::PSLinkCell : Specifier::cellTypeFromName(it->cell));
    s->setDetailControllerClass(Id(cls));
    if (auto entry = objc::cast<ns::Dictionary>(it->properties))
        for (const auto& [k, v] : entry->entries()) s->setProperty(v, ns::str(k));

    closeAll();
    Id controller = objc::send<Id>(objc::send<Id>(cls, "alloc"), "init");
    if (!controller) throw SettingsError("entry \"" + label + "\": " + className + " init gave no controller");
    return showPane(controller, s, bundle);
}

Id SettingsHost::openOwnRows(const Entry& e) {
    // A plain list of the entry's own rows, localized from the strings tables beside its plist.
    const std::string directory = std::filesystem::path(e.file).parent_path().string();
    Ref<ns::Bundle> strings = ns::Bundle::withPath(directory);
    const Id table = ns::str(std::filesystem::path(e.file).stem().string());
    // Text passes through unchanged when it is not a string or when there is no bundle for the
    // directory.
    ps::SpecifierPlist::Localizer localize = [&](const Id& text) -> Id {
        return strings && objc::cast<ns::String>(text) ? strings->localizedString(text, text, table) : text;
    };
    Ref<ListController> controller = objc::cast<ListController>(
        objc::send<Id>(objc::send<Id>(objc::getClass("PSListController"), "alloc"), "init"));
    if (!controller) throw SettingsError("entry \"" + e.label + "\": no list controller");
    ps::SpecifierPlist::Result r = ps::SpecifierPlist::fromValue(e.rows, controller, localize);
    // Set before showPane(), whose appear() asks the controller for its specifiers.
    controller->specifiersIvar = r.specifiers;
    controller->setTitle(r.title ? r.title : Id(ns::str(e.label)));
    Ref<Specifier> s = objc::make<Specifier>();
    s->setName(ns::str(e.label));
    s->setCellType(ps::PSLinkCell);
    if (auto entry = objc::cast<ns::Dictionary>(e.properties))
        for (const auto& [k, v] : entry->entries()) s->setProperty(v, ns::str(k));
    closeAll();
    return showPane(controller, s, strings);
}

// The common last step of openEntry(), openOwnRows() and openRow(). openRow() has not checked the
// class of its controller, so another kind is refused here, before the push. Bundle and specifier
// are set ahead of appear(), because a controller may build its rows from them.
Id SettingsHost::showPane(Id controller, Id specifier, Id bundle) {
    auto p = pane(controller);
    if (!p) throw SettingsError("not a list controller: " + (controller ? controller->description() : std::string("none")));
    p->setBundle(std::move(bundle));
    objc::send<void>(p, "setSpecifier:", specifier);
    inner_->push(p, true);
    appear(p.get());
    return p;
}

Id SettingsHost::topPane() const {
    Id top = inner_->topViewController();
    return pane(top) ? top : Id();
}

// With one pane open this is the app's list; it is null when the list stands alone.
Id SettingsHost::belowTopPane() const {
    const auto& stack = inner_->stack();
    return stack.size() >= 2 ? Id(stack[stack.size() - 2]) : Id();
}

// The app's list is not counted: 0 with no pane open, 2 for a pane opened from an entry's pane.
size_t SettingsHost::depth() const { return inner_->stack().size() - 1; }

// As in UIKit, the table gives a cell for a row in view, so no cell means the row is scrolled
// away.
bool SettingsHost::isOnScreen(ListController* pane, const Id& specifier) {
    Id path = pane->indexPathForSpecifier(specifier);
    auto table = objc::cast<ui::TableView>(pane->table());
    return path && table && table->cellForRowAtIndexPath(path);
}

json SettingsHost::describe() const { return SettingsDescription::describe(*this); }

namespace {
Ref<ListController> requirePane(const Id& top) {
    auto p = pane(top);
    if (!p) throw SettingsError("no settings pane is open (simdevice settings open)");
    return p;
}

// Group headings are passed over even when their name matches; among rows with equal labels the
// first wins.
Ref<Specifier> rowWithLabel(ListController* p, const std::string& label) {
    for (const Id& o : items(p->specifiersIvar))
        if (auto s = objc::cast<Specifier>(o); s && s->cellType() != ps::PSGroupCell && ns::text(s->name()) == label) return s;
    return nullptr;
}

// Holds commands to what a user could do at this moment. A row for which cellFor() gives no cell
// passes the second test.
void requireUsable(ListController* p, const Ref<Specifier>& s, const std::string& what) {
    if (!SettingsHost::isOnScreen(p, s)) throw SettingsError(what + " is not on screen (scroll to it first)");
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
    // The new pane takes over the bundle of the pane it was opened from.
    return showPane(controller, s, p->bundle());
}

void SettingsHost::back() {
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
    if (auto sw = objc::cast<ps::SwitchTableCell>(cell)) {
        std::string t = text;
        std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
        bool on;
        if (t == "on" || t == "true" || t == "yes" || t == "1") on = true;
        else if (t == "off" || t == "false" || t == "no" || t == "0") on = false;
        else throw SettingsError("row \"" + key + "\" is a switch: give on or off");
        if (sw->switchControl() && !sw->switchControl()->isEnabled()) throw SettingsError("row \"" + key + "\" is greyed out");
        // The control changes first and the setter is called after it, as when a user flips the
        // switch.
        sw->switchControl()->setOn(on);
        value = ns::boolean(on);
    } else if (auto edit = objc::cast<ps::EditableTableCell>(cell)) {
        edit->field()->setText(ns::str(text));
        // Read back from the field, so the setter gets what the field holds and not the text as
        // given.
        value = edit->field()->text();
    } else {
        throw SettingsError("row \"" + key + "\" takes no value from the user");
    }
    Id target = s->target();
    // The setter gets the value and then the specifier. With no setter, or a target that does not
    // respond to it, the control keeps its new value and nothing is sent.
    if (s->setter() && target && objc::respondsTo(target.get(), s->setter()))
        objc::send<void>(target, s->setter(), value, Id(s));
}

void SettingsHost::scroll(double y) {
    auto p = requirePane(topPane());
    // y is the raw content offset: 0 puts the start of the content at the table's top edge, under
    // the bars, while the resting position is restingContentOffset().
    objc::cast<ui::TableView>(p->table())->setContentOffset({0, y});
}

// Looks for the title in a fixed order: with no pane open, among the entries; otherwise at the
// right bar button, the left one, and then the pane's rows. A bar button therefore goes before a
// row of the same title.
void SettingsHost::tap(const std::string& title) {
    if (!topPane()) {
        // The app's own list: its rows are the entries.
        openEntry(title);
        return;
    }
    auto p = requirePane(topPane());
    auto item = objc::cast<ui::NavigationItem>(p->navigationItem());
    for (const Id& button : {item->rightBarButtonItem(), item->leftBarButtonItem()})
        if (auto b = objc::cast<ui::BarButtonItem>(button); b && ns::text(b->title()) == title) {
            b->tap();
            return;
        }
    auto s = rowWithLabel(p.get(), title);
    if (s && s->detailControllerClass() && (s->cellType() == ps::PSLinkCell || s->cellType() == ps::PSLinkListCell)) {
        openRow(title);
        return;
    }
    if (!s || s->cellType() != ps::PSButtonCell)
        throw SettingsError("no bar button, button row or link row \"" + title + "\" on the pane");
    requireUsable(p.get(), s, "button \"" + title + "\"");
    Id target = s->target();
    // The action gets the specifier as its argument; nothing is sent when the target does not
    // respond to it.
    if (s->action() && target && objc::respondsTo(target.get(), s->action())) objc::send<void>(target, s->action(), Id(s));
}


} // namespace sim
