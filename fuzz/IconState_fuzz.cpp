// libFuzzer entry point: any bytes read as the home-screen layout file (a property list, then
// the layout decoder) give a layout or a reason, never a crash, a hang or a leak. A layout keeps
// each app in one place, and what the home screen saves of it reads back to the same layout;
// the save's binary encoding is byte for byte the writer's of the layout's objects, also when it
// writes again what it wrote before of what has not changed since.
#include "springboard/ApplicationIcon.h"
#include "springboard/FolderIcon.h"
#include "springboard/IconState.h"
#include "springboard/RootFolder.h"
#include "springboard/ShortcutItem.h"
#include "springboard/WidgetIcon.h"

#include "foundation/PropertyList.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

namespace {

const springboard::AppCatalog* catalog = nullptr;

// Every app's bundle identifier, in the lists and inside the folders standing in them.
void collectApps(const springboard::Folder::List& list, std::multiset<std::string>& apps) {
    for (const auto& icon : list) {
        if (auto app = objc::cast<springboard::ApplicationIcon>(icon)) apps.insert(app->bundleId());
        else if (auto f = objc::cast<springboard::FolderIcon>(icon); f && f->folder())
            for (const auto& l : f->folder()->lists()) collectApps(l, apps);
    }
}

// The root folder the home screen makes of a decoded layout. A folder and its icon hold each
// other until the folder is detached, as the icon model does when folders leave the home screen.
struct Root {
    objc::Ref<springboard::RootFolder> folder = springboard::RootFolder::make();
    explicit Root(springboard::IconState::Layout layout) {
        folder->replaceContents(std::move(layout.pages), std::move(layout.dock));
        folder->setKeptItems(std::move(layout.kept));
        folder->setKeptLists(std::move(layout.keptPages));
        folder->setSource(layout.top);
        folder->normalize();
    }
    ~Root() {
        for (const auto& f : folder->folders()) f->detach();
        folder->detach();
    }
    Root(const Root&) = delete;
    Root& operator=(const Root&) = delete;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The classes the decoder makes, as a 14.0-or-later home screen registers them.
    using namespace springboard;
    ShortcutItem::registerClass();
    Icon::registerClass(true);
    ApplicationIcon::registerClass();
    FolderIcon::registerClass();
    WidgetIcon::registerClass();
    Folder::registerClass();
    RootFolder::registerClass();
    auto* c = new AppCatalog();
    for (const AppInfo& app : AppCatalog::stockApps()) c->add(app);
    catalog = c;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool widgets = data[0] & 1; // before 14.0 or after, chosen by the first byte
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    ns::PropertyList::Result read = ns::PropertyList::parse(bytes);
    if (!read.value) return 0;

    springboard::IconState::Layout layout;
    std::string error;
    if (!springboard::IconState::decode(read.value, *catalog, widgets, layout, error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    if (layout.dock.size() > springboard::RootFolder::iconsInDock) __builtin_trap();
    std::multiset<std::string> apps;
    collectApps(layout.dock, apps);
    for (const auto& page : layout.pages) collectApps(page, apps);
    for (const std::string& id : apps)
        if (apps.count(id) != 1) __builtin_trap();

    const Root root(std::move(layout));
    objc::Id saved = springboard::IconState::encode(*root.folder);
    // The save's own encoder writes the very bytes the objects give, or refuses as the writer does.
    std::string refusal;
    springboard::IconStateWriter writer;
    if (writer.write(*root.folder, refusal) != ns::PropertyList::serialize(saved)) __builtin_trap();
    // Saved again, unchanged and after a change in one folder, it writes again what it wrote of
    // the rest: still the very bytes.
    if (writer.write(*root.folder, refusal) != ns::PropertyList::serialize(saved)) __builtin_trap();
    if (const auto folders = root.folder->folders(); !folders.empty()) {
        folders[size % folders.size()]->setDisplayName(ns::str(bytes.substr(0, 8)));
        if (writer.write(*root.folder, refusal) !=
            ns::PropertyList::serialize(springboard::IconState::encode(*root.folder)))
            __builtin_trap();
    }
    springboard::IconState::Layout again;
    if (!springboard::IconState::decode(saved, *catalog, widgets, again, error)) __builtin_trap();
    const Root reread(std::move(again));
    if (!springboard::IconState::encode(*reread.folder)->isEqual(saved.get())) __builtin_trap();
    return 0;
}
