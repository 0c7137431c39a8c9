#pragma once
// Test support: where things stand on a home screen, read from its snapshot (HomeScreen's
// snapshot(), or the device's `screen` answer read back): pages of items, a dock, and folders
// with pages of their own. Tests ask it instead of walking the snapshot by hand.
#include "springboard/HomeScreenSnapshot.h"

#include <cstddef>
#include <string>
#include <vector>

namespace springboard::test {

class LayoutWalker {
public:
    // One item of the layout with its place.
    struct Item {
        IconSnapshot icon;      // the item itself
        std::string place;      // "page N" (from 1), "dock", or "folder NAME" when inside a folder
        std::size_t page = 0;   // the home-screen page it stands on, from 1; 0 in the dock
        std::string folder;     // the display name of the folder it stands in; empty when none
    };

    // Every item: the pages in order, then the dock; a folder's own items right after it.
    static std::vector<Item> items(const HomeScreenSnapshot& home);
    // Where the app stands: "page N", "dock", "folder NAME", or "" when nowhere.
    static std::string where(const HomeScreenSnapshot& home, const std::string& bundleId);
    // The bundle identifiers in the folder of that name, in order; empty when there is none.
    static std::vector<std::string> appsIn(const HomeScreenSnapshot& home, const std::string& folderName);
};

} // namespace springboard::test
