/*
 * Flattens a home screen snapshot into one ordered list of items, each tagged with its place, and
 * answers lookups by scanning that list. Both lookups rebuild it through items() on each call.
 */
#include "LayoutWalker.h"

namespace springboard::test {

namespace {

void walk(const IconSnapshot::List& list, const std::string& place, std::size_t page, const std::string& folder,
          std::vector<LayoutWalker::Item>& out) {
    for (const IconSnapshot& icon : list) {
        out.push_back({icon, place, page, folder});
        if (icon.kind != IconSnapshot::Kind::folder) continue;
        // Inner items keep the home-screen page of the folder they are in, not the folder's own
        // page number.
        for (const IconSnapshot::List& inner : icon.pages) walk(inner, "folder " + icon.displayName, page, icon.displayName, out);
    }
}

} // namespace

std::vector<LayoutWalker::Item> LayoutWalker::items(const HomeScreenSnapshot& home) {
    std::vector<Item> out;
    for (std::size_t p = 0; p < home.pages.size(); ++p) walk(home.pages[p], "page " + std::to_string(p + 1), p + 1, "", out);
    walk(home.dock, "dock", 0, "", out);
    return out;
}

std::string LayoutWalker::where(const HomeScreenSnapshot& home, const std::string& bundleId) {
    // The first match wins, so pages come before the dock.
    for (const Item& item : items(home))
        if (item.icon.kind == IconSnapshot::Kind::app && item.icon.bundleId == bundleId) return item.place;
    return "";
}

std::vector<std::string> LayoutWalker::appsIn(const HomeScreenSnapshot& home, const std::string& folderName) {
    std::vector<std::string> apps;
    // Items outside folders carry an empty folder name, so an empty query would otherwise collect
    // them.
    if (folderName.empty()) return apps;
    for (const Item& item : items(home))
        if (item.folder == folderName && item.icon.kind == IconSnapshot::Kind::app) apps.push_back(item.icon.bundleId);
    return apps;
}

} // namespace springboard::test
