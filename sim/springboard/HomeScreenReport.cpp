#include "HomeScreenReport.h"

#include "LayoutText.h"

#include "sim/control/ControlProtocol.h"
#include "sim/screenjson/ScreenJson.h"
#include "sim/device/StatusBar.h"

#include "springboard/ApplicationIcon.h"
#include "springboard/FolderIcon.h"
#include "springboard/WidgetIcon.h"
#include "springboard/RootFolder.h"
#include "uikit/AlertDriver.h"
#include "uikit/DeviceModel.h"
#include "uikit/Screen.h"
#include "uikit/TraitCollection.h"

#include "foundation/RunLoop.h"
#include "foundation/String.h"

#include <bit>
#include <functional>
#include <string_view>
#include <typeinfo>

namespace sim {

using nlohmann::json;
using springboard::Folder;
using Argument = ControlProtocol::Argument;
using Result = ControlProtocol::Result;

namespace {

struct Fingerprint {
    uint64_t value = 0x9e3779b97f4a7c15ull;
    void add(uint64_t v) { value ^= v + 0x9e3779b97f4a7c15ull + (value << 6) + (value >> 2); }
    void add(std::string_view s) { add(std::hash<std::string_view>{}(s)); }
    // A text that may be none or no string, told apart from the empty text.
    void addText(const objc::Id& s) {
        auto* text = dynamic_cast<const ns::String*>(s.get());
        add(uint64_t{text != nullptr});
        if (text) add(text->utf8());
    }
};

// What the alerts' snapshots show, taken from the alerts themselves: snapshotting a sheet of
// 10,000 folders each time the loop goes to sleep would cost milliseconds while the sheet is up.
// The buttons are told by the alert's serial and their count (they are only ever added, and
// never change), not by a look at each, which for a sheet of every folder would reach as many
// titles wherever they lie.
uint64_t alertsFingerprint() {
    Fingerprint f;
    const std::vector<ui::AlertDriver::Shown> shown = ui::AlertDriver::shownAlerts();
    f.add(shown.size());
    for (const auto& [alert, level] : shown) {
        f.add(alert->serial());
        f.addText(alert->title());
        f.addText(alert->message());
        f.add(static_cast<uint64_t>(alert->preferredStyle()));
        f.add(std::bit_cast<uint64_t>(level));
        f.add(alert->actionList().size());
        f.add(alert->textFieldList().size());
        for (const auto& field : alert->textFieldList()) {
            f.add(field->textValue());
            f.addText(field->placeholder());
            f.add(static_cast<uint64_t>(field->keyboardType()));
            f.add(static_cast<uint64_t>(field->autocapitalizationType()));
        }
        // Where a popover points may change under it (its icon's place).
        if (const auto* popover = alert->popover())
            if (auto r = popover->anchorOnScreen())
                for (double v : {r->origin.x, r->origin.y, r->size.width, r->size.height}) f.add(std::bit_cast<uint64_t>(v));
    }
    return f.value;
}

uint64_t textFingerprint(const json& j) {
    Fingerprint f;
    f.add(j.dump(-1, ' ', false, json::error_handler_t::replace));
    return f.value;
}

// The generation a request holds of a piece, if it holds one.
std::optional<uint64_t> held(const json& request, const char* name) {
    auto it = request.find(name);
    if (it == request.end() || !it->is_number_unsigned()) return std::nullopt;
    return it->get<uint64_t>();
}

} // namespace

// How the whole screen looks: the device's appearance and its status bar.
json HomeScreenReport::looks() {
    return {{"appearance", ui::TraitCollection::current()->isDark() ? "dark" : "light"}, {"statusBar", StatusBar::describe()}};
}

namespace {
// What an icon shows that could change under the same object, or differ in another object made
// where a removed one stood: a folder's version (every change gives a new one), else what the
// icon is (an app's or a widget's icon never changes what it shows).
uint64_t stamp(const springboard::Icon* icon) {
    const std::type_info& type = typeid(*icon);
    if (type == typeid(springboard::FolderIcon)) {
        const auto& f = static_cast<const springboard::FolderIcon*>(icon)->folder();
        return f ? f->version() : 0;
    }
    if (type == typeid(springboard::ApplicationIcon))
        return std::hash<std::string_view>{}(static_cast<const springboard::ApplicationIcon*>(icon)->bundleId());
    if (type == typeid(springboard::WidgetIcon)) {
        auto* widget = static_cast<const springboard::WidgetIcon*>(icon);
        return std::hash<std::string_view>{}(widget->identifier()) ^ (std::hash<std::string_view>{}(widget->gridSize()) << 1);
    }
    return 0;
}
} // namespace

bool HomeScreenReport::recordList(const Folder::List& list, ListRecord& record, uint64_t generation) {
    bool same = record.icons.size() == list.size() && record.changedAt != 0;
    for (size_t i = 0; i < list.size() && same; ++i)
        same = record.icons[i].first == list[i].get() && record.icons[i].second == stamp(list[i].get());
    if (same) return false;
    record.icons.clear();
    record.icons.reserve(list.size());
    for (const auto& i : list) record.icons.emplace_back(i.get(), stamp(i.get()));
    record.changedAt = generation;
    return true;
}

bool HomeScreenReport::lookAtLayout() {
    const auto& root = home_.root();
    const uint64_t next = layoutGeneration_ + 1;
    bool changed = pages_.size() != root.lists().size();
    pages_.resize(root.lists().size());
    for (size_t i = 0; i < pages_.size(); ++i) changed |= recordList(root.lists()[i], pages_[i], next);
    changed |= recordList(root.dock(), dock_, next);
    if (changed) layoutGeneration_ = next;
    return changed;
}

void HomeScreenReport::look() {
    const uint64_t tasks = ns::RunLoop::main().tasksRun();
    if (tasks != tasksSeen_) layoutStale_ = true;
    tasksSeen_ = tasks;
    // Every change of a page, the dock or a folder gives that folder a new version: while no new
    // one was given, the look would find what the last one found.
    const uint64_t version = Folder::latestVersion();
    if (looked_ && version == versionSeen_) layoutStale_ = false;
    versionSeen_ = version;
    bool changed = !looked_;
    if (layoutStale_) changed |= lookAtLayout();
    layoutStale_ = false;
    const uint64_t menu = textFingerprint(ScreenJson::menu(home_.menuSnapshot()));
    const uint64_t alerts = alertsFingerprint();
    // Jiggle mode changes how every icon looks, so it counts with the appearance.
    const uint64_t shown = textFingerprint(looks()) ^ (home_.isEditing() ? 0x5bd1e995ull : 0);
    if (!looked_ || menu != menuPrint_) ++menuGeneration_, changed = true;
    if (!looked_ || alerts != alertsPrint_) ++alertsGeneration_, changed = true;
    if (shown != looksPrint_) changed = true;
    menuPrint_ = menu;
    alertsPrint_ = alerts;
    looksPrint_ = shown;
    looked_ = true;
    if (changed) unreported_ = true;
}

bool HomeScreenReport::update() {
    look();
    return std::exchange(unreported_, false);
}

void HomeScreenReport::addLayout(json& screen, std::string& whole, const json& request) const {
    const auto& root = home_.root();
    const std::optional<uint64_t> holds = held(request, Argument::layoutGeneration);
    if (holds && *holds == layoutGeneration_) return;
    if (!holds || *holds > layoutGeneration_) {
        // Every page, written as text straight from the icons: as a document, the pages of 8,000
        // folders cost SpringBoard more than loading them, and backboardd asks for them at boot.
        whole = ",\"";
        whole += Result::dock;
        whole += "\":";
        LayoutText::appendList(whole, root.dock());
        whole += ",\"";
        whole += Result::pages;
        whole += "\":[";
        for (size_t i = 0; i < root.lists().size(); ++i) {
            if (i) whole += ',';
            LayoutText::appendList(whole, root.lists()[i]);
        }
        whole += ']';
        return;
    }
    json changes = {{Result::pageCount, pages_.size()}};
    json pages = json::array();
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i].changedAt > *holds) pages.push_back({i, ScreenJson::list(springboard::HomeScreen::snapshotOf(root.lists()[i]))});
    changes[Result::pages] = std::move(pages);
    if (dock_.changedAt > *holds) changes[Result::dock] = ScreenJson::list(springboard::HomeScreen::snapshotOf(root.dock()));
    screen[Result::layoutChanges] = std::move(changes);
}

std::string HomeScreenReport::alertsText() { return ScreenJson::alertsText(ui::Screen::alertSnapshots()); }

std::string HomeScreenReport::describe(const json& request) {
    look(); // the command may come before the loop's own look at what the last one changed
    json screen = {{"systemVersion", home_.systemVersion()}, {Result::editing, home_.isEditing()}};
    std::string whole;
    addLayout(screen, whole, request);
    if (held(request, Argument::menuGeneration) != menuGeneration_) screen[Result::menu] = ScreenJson::menu(home_.menuSnapshot());
    const auto apart = request.find(Argument::alertsApart);
    if ((apart == request.end() || *apart != true) && held(request, Argument::alertsGeneration) != alertsGeneration_)
        screen[Result::alerts] = ScreenJson::alerts(ui::Screen::alertSnapshots()); // bottom to top, above the home screen
    screen[Result::layoutGeneration] = layoutGeneration_;
    screen[Result::menuGeneration] = menuGeneration_;
    screen[Result::alertsGeneration] = alertsGeneration_;
    screen["model"] = ScreenJson::model(ui::DeviceModel::current());
    screen.update(looks());
    std::string text = screen.dump();
    text.insert(text.size() - 1, whole); // the object is never empty: it ends in its '}'
    return text;
}

} // namespace sim
