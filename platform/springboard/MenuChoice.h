#pragma once
// What choosing a context-menu row did (HomeScreen::tapMenu).
#include <optional>
#include <string>

namespace springboard {

struct MenuChoice {
    enum class Kind { shortcut, editHomeScreen, removeApp };
    std::string title;
    Kind kind = Kind::shortcut;
    // shortcut: the item's type, whether the icon manager accepted it, and the bundle identifier
    // launched (none when nothing was).
    std::string type;
    bool accepted = false;
    std::optional<std::string> launched;
    // removeApp: whether the icon left the home screen.
    bool removed = false;
};

} // namespace springboard
