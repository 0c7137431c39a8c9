#pragma once
// What choosing a context-menu row did (HomeScreen::tapMenu).
#include <optional>
#include <string>

namespace springboard {

struct MenuChoice {
    enum class Kind { shortcut, editHomeScreen, removeApp, share };
    std::string title;
    Kind kind = Kind::shortcut;
    // shortcut: the item's type, whether the icon manager accepted it, and the bundle identifier
    // launched (none when nothing was).
    std::string type;
    bool accepted = false;
    std::optional<std::string> launched;
    // removeApp: the title of the alert that asks first (the app leaves only by its buttons).
    std::string alert;
};

} // namespace springboard
