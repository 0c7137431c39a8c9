#include "HomeScreenReport.h"

#include "ControlProtocol.h"
#include "StatusBar.h"

#include "springboard/ApplicationIcon.h"
#include "springboard/FolderIcon.h"
#include "springboard/RootFolder.h"
#include "springboard/WidgetIcon.h"
#include "uikit/AlertDriver.h"
#include "uikit/DeviceModel.h"
#include "uikit/Screen.h"
#include "uikit/TraitCollection.h"

#include "foundation/RunLoop.h"
#include "foundation/String.h"

#include <bit>
#include <functional>
#include <typeinfo>
#include <string_view>
#include <utility>

namespace sim {

using nlohmann::json;
using springboard::Folder;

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
    void addList(const Folder::List& list) {
        add(list.size());
        for (const auto& icon : list) {
            // The object itself, and what describe() shows of it that could change under it.
            const springboard::Icon* i = icon.get();
            add(reinterpret_cast<uintptr_t>(i));
            const std::type_info& type = typeid(*i);
            if (type == typeid(springboard::ApplicationIcon)) {
                add(static_cast<const springboard::ApplicationIcon*>(i)->bundleId());
            } else if (type == typeid(springboard::WidgetIcon)) {
                auto* widget = static_cast<const springboard::WidgetIcon*>(i);
                add(widget->identifier());
                add(widget->gridSize());
            } else if (type == typeid(springboard::FolderIcon)) {
                const auto& folder = static_cast<const springboard::FolderIcon*>(i)->folder();
                if (!folder) continue;
                add(folder->name());
                add(folder->lists().size());
                for (const auto& l : folder->lists()) addList(l);
            }
        }
    }
};

// What ui::Screen::describeAlerts shows of every shown alert, taken from the alerts themselves:
// building that description for a sheet of 10,000 folders each time the loop goes to sleep would
// cost tens of milliseconds while the sheet is up. The buttons are told by the alert's serial
// and their count (they are only ever added, and never change), not by a look at each, which
// for a sheet of every folder would reach as many titles wherever they lie.
void addAlerts(Fingerprint& f) {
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
    }
}

} // namespace

uint64_t HomeScreenReport::layoutFingerprint() const {
    Fingerprint f;
    const auto& root = home_.root();
    f.add(root.lists().size());
    for (const auto& page : root.lists()) f.addList(page);
    f.addList(root.dock());
    return f.value;
}

// How the whole screen looks: the device's appearance and its status bar.
json HomeScreenReport::looks() {
    return {{"appearance", ui::TraitCollection::current()->isDark() ? "dark" : "light"}, {"statusBar", StatusBar::describe()}};
}

uint64_t HomeScreenReport::overlayFingerprint(const json& menu) const {
    Fingerprint f;
    f.add(looks().dump());
    f.add(menu.dump(-1, ' ', false, json::error_handler_t::replace));
    f.add(uint64_t{home_.isEditing()});
    addAlerts(f);
    return f.value;
}

void HomeScreenReport::look() {
    const uint64_t tasks = ns::RunLoop::main().tasksRun();
    if (tasks != tasksSeen_) layoutStale_ = true;
    tasksSeen_ = tasks;
    // Every change of a page, the dock or a folder gives that folder a new version: while no new
    // one was given, the walk would find what the last one found.
    const uint64_t version = Folder::latestVersion();
    if (looked_ && version == versionSeen_) layoutStale_ = false;
    versionSeen_ = version;
    const uint64_t layout = layoutStale_ ? layoutFingerprint() : layoutPrint_;
    layoutStale_ = false;
    const uint64_t overlay = overlayFingerprint(home_.describeMenu());
    if (!looked_ || layout != layoutPrint_ || overlay != overlayPrint_) unreported_ = true;
    if (!looked_ || layout != layoutPrint_) ++layoutGeneration_;
    looked_ = true;
    layoutPrint_ = layout;
    overlayPrint_ = overlay;
}

bool HomeScreenReport::update() {
    look();
    return std::exchange(unreported_, false);
}

json HomeScreenReport::describe(const json& request) {
    using Result = ControlProtocol::Result;
    look(); // the command may come before the loop's own look at what the last one changed
    const auto held = request.find(ControlProtocol::Argument::layoutGeneration);
    const bool holdsLayout = held != request.end() && held->is_number_unsigned() && held->get<uint64_t>() == layoutGeneration_;
    json screen = holdsLayout ? json{{"systemVersion", home_.systemVersion()}, {"menu", home_.describeMenu()}, {Result::editing, home_.isEditing()}}
                             : home_.describe();
    screen[Result::alerts] = ui::Screen::describeAlerts(); // bottom to top, above the home screen
    screen[Result::layoutGeneration] = layoutGeneration_;
    screen["model"] = ui::DeviceModel::current().describe();
    screen.update(looks());
    return screen;
}

} // namespace sim
