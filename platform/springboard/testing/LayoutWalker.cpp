/*
 * Flattens a home screen's JSON description into a list of items, each tagged with its place, and
 * answers look-ups by scanning that list. Both look-ups go through items(), so its order decides
 * which match comes first: pages, then dock.
 */
#include "LayoutWalker.h"

namespace springboard::test {

using nlohmann::json;

namespace {

// Recurses into folders, passing the home-screen page through unchanged: an app on the second page
// of a folder on page 2 still reports page 2. Anything but an array adds nothing.
void walk(const json& list, const std::string& place, std::size_t page, const std::string& folder,
          std::vector<LayoutWalker::Item>& out) {
    if (!list.is_array()) return;
    for (const json& icon : list) {
        out.push_back({icon, place, page, folder});
        if (icon.value("kind", "") != "folder" || !icon.contains("pages")) continue;
        const std::string name = icon.value("displayName", "");
        for (const json& inner : icon["pages"]) walk(inner, "folder " + name, page, name, out);
    }
}

} // namespace

std::vector<LayoutWalker::Item> LayoutWalker::items(const json& description) {
    std::vector<Item> out;
    if (!description.is_object()) return out;
    if (description.contains("pages") && description["pages"].is_array()) {
        const json& pages = description["pages"];
        for (std::size_t p = 0; p < pages.size(); ++p) walk(pages[p], "page " + std::to_string(p + 1), p + 1, "", out);
    }
    if (description.contains("dock")) walk(description["dock"], "dock", 0, "", out);
    return out;
}

std::string LayoutWalker::where(const json& description, const std::string& bundleId) {
    for (const Item& item : items(description))
        if (item.icon.value("kind", "") == "app" && item.icon.value("bundleId", "") == bundleId) return item.place;
    return "";
}

std::vector<std::string> LayoutWalker::appsIn(const json& description, const std::string& folderName) {
    std::vector<std::string> apps;
    // Items outside folders carry an empty folder name, so without this check an empty argument
    // would match every app on the pages and dock.
    if (folderName.empty()) return apps;
    for (const Item& item : items(description))
        if (item.folder == folderName && item.icon.value("kind", "") == "app") apps.push_back(item.icon.value("bundleId", ""));
    return apps;
}

} // namespace springboard::test
