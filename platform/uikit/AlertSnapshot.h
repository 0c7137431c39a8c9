#pragma once
// What a driver sees of an alert on the screen (see Screen::alertSnapshots): its texts as the
// alert holds them (none where it holds none or no string; text is kept byte for byte, so whoever
// prints it must mend what is not UTF-8), its buttons, fields and window level, and where a
// popover points.
#include "Geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ui {

struct AlertSnapshot {
    struct Button {
        std::optional<std::string> title;
        int64_t style = 0; // UIAlertActionStyle
        bool operator==(const Button&) const = default;
    };
    struct TextField {
        std::string text;
        std::optional<std::string> placeholder;
        int64_t keyboardType = 0;
        int64_t autocapitalizationType = 0;
        bool operator==(const TextField&) const = default;
    };
    std::optional<std::string> title, message;
    bool actionSheet = false;
    std::vector<Button> buttons;
    std::vector<TextField> textFields;
    double windowLevel = 0;
    // Where a popover points, in screen points; none for other alerts or while its place is unknown.
    std::optional<CGRect> anchor;
    bool operator==(const AlertSnapshot&) const = default;
};

} // namespace ui
