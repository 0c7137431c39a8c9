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
#include "uikit/Screen.h"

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

// The kinds an entry without bundle or items can be: a row that works in the app's list itself
// (one of a kind the framework lacks is a plain row, as in a pane). A link or a group heading
// would need a pane or rows of their own; an entry that names no cell is no row.
bool isRowOfTheList(const std::string& cell) {
    const int64_t type = Specifier::cellTypeFromName(cell);
    return !cell.empty() && type != ps::PSGroupCell && type != ps::PSLinkCell;
}

// Texts of an entry without a bundle in the device's language, from the strings tables beside
// its plist and named like it.
ps::SpecifierPlist::Localizer localizerBeside(const std::string& entryFile) {
    Ref<ns::Bundle> strings = ns::Bundle::withPath(std::filesystem::path(entryFile).parent_path().string());
    const Id table = ns::str(std::filesystem::path(entryFile).stem().string());
    return [strings, table](const Id& text) -> Id {
        return strings && objc::cast<ns::String>(text) ? strings->localizedString(text, text, table) : text;
    };
}

// A pane that cannot open: one line in the app's log, and the same line to whoever asked.
[[noreturn]] void cannotOpen(const std::string& why) {
    ns::NSLog("Settings: %s", why);
    throw SettingsError(why);
}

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
    list_ = objc::cast<ListController>(objc::send<Id>(objc::send<Id>(objc::getClass("PSListController"), "alloc"), "init"));
    list_->setTitle(ns::str("Settings"));
    inner_->push(list_, false);
    outer_->push(inner_, false);
}

Ref<ListController> SettingsHost::appList() const {
    listEntries_ = entries();
    auto rows = ns::mutableArray();
    for (const Entry& e : listEntries_) {
        Ref<Specifier> s;
        if (e.isRow) {
            // The entry reads as a row of a specifier plist, localized beside its plist.
            auto r = ps::SpecifierPlist::fromValue(ns::dictionary({{"items", ns::array({e.properties})}}), list_,
                                                   localizerBeside(e.file));
            s = objc::cast<Specifier>(objc::cast<ns::Array>(r.specifiers)->objectAt(0));
        } else {
            s = objc::make<Specifier>();
            s->setCellType(ps::PSLinkCell);
            s->setTarget(list_);
        }
        s->setName(ns::str(e.label));
        rows->add(s);
    }
    list_->specifiersIvar = rows;
    // Shown whole: the app's list is not scrolled here.
    auto table = objc::cast<ui::TableView>(list_->table());
    table->setFrame({{0, 0}, {ui::Screen::main()->bounds().size.width, 1e6}});
    table->reloadData();
    return list_;
}

const SettingsHost::Entry* SettingsHost::entryOfListRow(const Id& specifier) const {
    auto rows = items(list_->specifiersIvar);
    for (size_t i = 0; i < rows.size() && i < listEntries_.size(); ++i)
        if (rows[i] == specifier) return &listEntries_[i];
    return nullptr;
}

Ref<ListController> SettingsHost::shownList() const {
    if (auto p = pane(topPane())) return p;
    return appList();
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
        // An entry without a bundle gives its rows itself: the file's own "items"; with no items
        // either, the entry is one row of the app's list (a switch, a selection list…).
        const bool ownRows = entry && e.bundle.empty() && objc::cast<ns::Array>(top->objectForKey("items"));
        e.isRow = entry && e.bundle.empty() && !ownRows && isRowOfTheList(entry->stringForKey("cell"));
        if (!entry || e.label.empty() || (!ownRows && !e.isRow && !ps::SpecifierPlist::isPlainName(e.bundle))) {
            ns::NSLog("Settings: entry %s is not a dictionary \"entry\" with a label and a plain bundle name, rows "
                      "of its own or a row's cell; skipped (%s)", devicePath, read.value ? std::string("no usable entry") : read.error);
            continue;
        }
        e.cell = entry->stringForKey("cell");
        e.detail = entry->stringForKey("detail");
        e.icon = entry->stringForKey("icon");
        Id isController = entry->objectForKey("isController");
        e.isController = isController && objc::send<bool>(isController, "boolValue");
        e.file = devicePath;
        e.properties = entry;
        if (ownRows) e.rows = top;
        // The label in the device's language, from the bundle's strings table named like the
        // entry's plist (an entry without a bundle: the one beside its plist); the icon from the
        // same place.
        const std::string table = file.stem().string();
        const std::string home = e.bundle.empty() ? std::filesystem::path(devicePath).parent_path().string()
                                                  : std::string(bundlesDirectory) + "/" + e.bundle + ".bundle";
        if (ps::SpecifierPlist::isPlainName(e.icon)) e.iconPath = home + "/" + e.icon;
        Ref<ns::Bundle> strings = ns::Bundle::withPath(home);
        if (strings) e.label = ns::text(strings->localizedString(ns::str(e.label), ns::str(e.label), ns::str(table)));
        out.push_back(std::move(e));
    }
    std::stable_sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
        return ns::Collation::compare(a.label, b.label) < 0;
    });
    return out;
}

void SettingsHost::closeAll() {
    while (inner_->stack().size() > 1) inner_->pop(false);
}

Id SettingsHost::openEntry(const std::string& label) {
    std::vector<Entry> all = entries();
    auto it = std::find_if(all.begin(), all.end(), [&](const Entry& e) { return e.label == label; });
    if (it == all.end()) throw SettingsError("the Settings app has no entry \"" + label + "\"");
    if (it->rows) return openOwnRows(*it);
    if (it->isRow) {
        // A row of the list itself: only a selection list opens a pane of its own.
        closeAll();
        return openRow(label);
    }
    return openBundle(*it);
}

Id SettingsHost::openBundle(const Entry& e) {
    const std::string& label = e.label;
    const std::string bundlePath = std::string(bundlesDirectory) + "/" + e.bundle + ".bundle";
    Ref<ns::Bundle> bundle = ns::Bundle::withPath(bundlePath);
    if (!bundle) cannotOpen("entry \"" + label + "\": no bundle at " + bundlePath);
    auto info = objc::cast<ns::Dictionary>(bundle->infoDictionary());
    const std::string executable = info ? info->stringForKey("CFBundleExecutable") : std::string();
    if (!ps::SpecifierPlist::isPlainName(executable))
        cannotOpen("entry \"" + label + "\": the bundle's Info.plist names no plain CFBundleExecutable");
    if (!ns::DynamicLoader::open(bundlePath + "/" + executable, RTLD_NOW | RTLD_GLOBAL)) {
        const std::string why = ns::DynamicLoader::lastError();
        if (why.find("built for the phone") != std::string::npos)
            cannotOpen("entry \"" + label + "\": its pane cannot open on this device: " + why);
        cannotOpen("entry \"" + label + "\": cannot load " + bundlePath + "/" + executable + ": " + why);
    }
    std::string className = info ? info->stringForKey("NSPrincipalClass") : std::string();
    if (className.empty()) className = e.detail;
    objc::Class* cls = objc::getClass(className);
    if (!cls || !cls->isSubclassOf(objc::getClass("PSListController")))
        cannotOpen("entry \"" + label + "\": " + (className.empty() ? "no controller class" : className) +
                   " is no list controller class");

    Ref<Specifier> s = objc::make<Specifier>();
    s->setName(ns::str(e.label));
    s->setCellType(Specifier::cellTypeFromName(e.cell) < 0 ? ps::PSLinkCell : Specifier::cellTypeFromName(e.cell));
    s->setDetailControllerClass(Id(cls));
    if (auto entry = objc::cast<ns::Dictionary>(e.properties))
        for (const auto& [k, v] : entry->entries()) s->setProperty(v, ns::str(k));

    closeAll();
    Id controller = objc::send<Id>(objc::send<Id>(cls, "alloc"), "init");
    if (!controller) cannotOpen("entry \"" + label + "\": " + className + " init gave no controller");
    return showPane(controller, s, bundle);
}

Id SettingsHost::openOwnRows(const Entry& e) {
    // A plain list of the entry's own rows, localized from the strings tables beside its plist.
    Ref<ns::Bundle> strings = ns::Bundle::withPath(std::filesystem::path(e.file).parent_path().string());
    Ref<ListController> controller = objc::cast<ListController>(
        objc::send<Id>(objc::send<Id>(objc::getClass("PSListController"), "alloc"), "init"));
    if (!controller) throw SettingsError("entry \"" + e.label + "\": no list controller");
    ps::SpecifierPlist::Result r = ps::SpecifierPlist::fromValue(e.rows, controller, localizerBeside(e.file));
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

Id SettingsHost::showPane(Id controller, Id specifier, Id bundle) {
    auto p = pane(controller);
    if (!p) throw SettingsError("not a list controller: " + (controller ? controller->description() : std::string("none")));
    p->setBundle(std::move(bundle));
    p->setParentController(inner_->topViewController());
    objc::send<void>(p, "setSpecifier:", specifier);
    inner_->push(p, true);
    appear(p.get());
    return p;
}

Id SettingsHost::topPane() const {
    Id top = inner_->topViewController();
    return depth() > 0 && pane(top) ? top : Id();
}

Id SettingsHost::belowTopPane() const {
    const auto& stack = inner_->stack();
    return stack.size() >= 2 ? Id(stack[stack.size() - 2]) : Id();
}

size_t SettingsHost::depth() const { return inner_->stack().size() - 1; }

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

Ref<Specifier> rowWithLabel(ListController* p, const std::string& label) {
    for (const Id& o : items(p->specifiersIvar))
        if (auto s = objc::cast<Specifier>(o); s && s->cellType() != ps::PSGroupCell && ns::text(s->name()) == label) return s;
    return nullptr;
}

void requireUsable(ListController* p, const Ref<Specifier>& s, const std::string& what) {
    if (!SettingsHost::isOnScreen(p, s)) throw SettingsError(what + " is not on screen (scroll to it first)");
    auto cell = p->cellFor(s);
    if (cell && !cell->isUserInteractionEnabled()) throw SettingsError(what + " is greyed out");
}
} // namespace

Id SettingsHost::openRow(const std::string& label) {
    auto p = shownList();
    auto s = rowWithLabel(p.get(), label);
    if (!s) throw SettingsError((p == list_ ? "the Settings app has no entry \"" : "the pane has no row \"") + label + "\"");
    if (const Entry* e = p == list_ ? entryOfListRow(s) : nullptr; e && !e->isRow) return openEntry(label);
    requireUsable(p.get(), s, "row \"" + label + "\"");
    Id cls = s->detailControllerClass();
    if (!cls) throw SettingsError("row \"" + label + "\" opens no pane");
    Id controller = objc::send<Id>(objc::send<Id>(cls, "alloc"), "init");
    if (!controller) cannotOpen("row \"" + label + "\": its pane's init gave no controller");
    return showPane(controller, s, p->bundle());
}

void SettingsHost::back() {
    if (!topPane()) throw SettingsError("no settings pane is open");
    inner_->pop(true);
}

void SettingsHost::set(const std::string& key, const std::string& text) {
    auto p = shownList();
    Ref<Specifier> s;
    for (const Id& o : items(p->specifiersIvar))
        if (auto sp = objc::cast<Specifier>(o); sp && ns::equals(sp->property("key"), key)) {
            s = sp;
            break;
        }
    if (!s) throw SettingsError((p == list_ ? "the Settings app's list" : std::string("the pane")) + " has no row with key \"" +
                                key + "\"");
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
        sw->switchControl()->setOn(on);
        value = ns::boolean(on);
    } else if (auto edit = objc::cast<ps::EditableTableCell>(cell)) {
        edit->field()->setText(ns::str(text));
        value = edit->field()->text();
    } else {
        throw SettingsError("row \"" + key + "\" takes no value from the user");
    }
    Id target = s->target();
    if (s->setter() && target && objc::respondsTo(target.get(), s->setter()))
        objc::send<void>(target, s->setter(), value, Id(s));
}

void SettingsHost::scroll(double y) {
    auto p = requirePane(topPane());
    objc::cast<ui::TableView>(p->table())->setContentOffset({0, y});
}

void SettingsHost::tap(const std::string& title) {
    auto p = shownList();
    if (p != list_) {
        auto item = objc::cast<ui::NavigationItem>(p->navigationItem());
        for (const Id& button : {item->rightBarButtonItem(), item->leftBarButtonItem()})
            if (auto b = objc::cast<ui::BarButtonItem>(button); b && ns::text(b->title()) == title) {
                b->tap();
                return;
            }
    }
    auto s = rowWithLabel(p.get(), title);
    if (!s) throw SettingsError(p == list_ ? "the Settings app has no entry \"" + title + "\""
                                           : "no bar button or row \"" + title + "\" on the pane");
    if (const Entry* e = p == list_ ? entryOfListRow(s) : nullptr; e && !e->isRow) {
        openEntry(title);
        return;
    }
    if (s->detailControllerClass() && (s->cellType() == ps::PSLinkCell || s->cellType() == ps::PSLinkListCell)) {
        openRow(title);
        return;
    }
    // Any other row is selected as the table would select it: its pane does what the row asks
    // (a button's or plain row's action, a list's choice).
    const bool selectable = s->action() || s->cellType() == ps::PSButtonCell || s->cellType() == ps::PSListItemCell;
    if (!selectable) throw SettingsError("row \"" + title + "\" does nothing when tapped");
    requireUsable(p.get(), s, "row \"" + title + "\"");
    Id keep = p; // a choice may close the pane
    objc::send<void>(p, "tableView:didSelectRowAtIndexPath:", p->table(), p->indexPathForSpecifier(s));
}


} // namespace sim
