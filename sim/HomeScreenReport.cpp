#include "HomeScreenReport.h"

#include "ControlProtocol.h"

#include "springboard/ApplicationIcon.h"
#include "springboard/FolderIcon.h"
#include "springboard/RootFolder.h"
#include "springboard/WidgetIcon.h"
#include "uikit/Screen.h"

#include <functional>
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
    void addList(const Folder::List& list) {
        add(list.size());
        for (const auto& icon : list) {
            // The object itself, and what describe() shows of it that could change under it.
            add(reinterpret_cast<uintptr_t>(icon.get()));
            if (auto* app = dynamic_cast<const springboard::ApplicationIcon*>(icon.get())) {
                add(app->bundleId());
            } else if (auto* widget = dynamic_cast<const springboard::WidgetIcon*>(icon.get())) {
                add(widget->identifier());
                add(widget->gridSize());
            } else if (auto* folderIcon = dynamic_cast<const springboard::FolderIcon*>(icon.get())) {
                const auto& folder = folderIcon->folder();
                if (!folder) continue;
                add(folder->name());
                add(folder->lists().size());
                for (const auto& l : folder->lists()) addList(l);
            }
        }
    }
};

} // namespace

uint64_t HomeScreenReport::layoutFingerprint() const {
    Fingerprint f;
    const auto& root = home_.root();
    f.add(root.lists().size());
    for (const auto& page : root.lists()) f.addList(page);
    f.addList(root.dock());
    return f.value;
}

uint64_t HomeScreenReport::overlayFingerprint(const json& menu, const json& alerts) const {
    Fingerprint f;
    f.add(menu.dump(-1, ' ', false, json::error_handler_t::replace));
    f.add(alerts.dump(-1, ' ', false, json::error_handler_t::replace));
    return f.value;
}

void HomeScreenReport::look() {
    const uint64_t layout = layoutFingerprint();
    const uint64_t overlay = overlayFingerprint(home_.describeMenu(), ui::Screen::describeAlerts());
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
    json screen = holdsLayout ? json{{"systemVersion", home_.systemVersion()}, {"menu", home_.describeMenu()}} : home_.describe();
    screen[Result::alerts] = ui::Screen::describeAlerts(); // bottom to top, above the home screen
    screen[Result::layoutGeneration] = layoutGeneration_;
    return screen;
}

} // namespace sim
