#pragma once
// What a driver sees of the home screen (HomeScreen::snapshot): the system version, its pages and
// dock, and the menu that is open.
#include "IconSnapshot.h"
#include "MenuSnapshot.h"

#include <optional>
#include <string>
#include <vector>

namespace springboard {

struct HomeScreenSnapshot {
    std::string systemVersion;
    IconSnapshot::List dock;
    std::vector<IconSnapshot::List> pages;
    std::optional<MenuSnapshot> menu;
};

} // namespace springboard
