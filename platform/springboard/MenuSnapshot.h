#pragma once
// What a driver sees of an open context menu: the icon it belongs to, the shortcut items the icon
// view gave (their texts, none where an item answered none), and the rows shown.
#include "IconSnapshot.h"

#include "uikit/ImageSnapshot.h"

#include <optional>
#include <string>
#include <vector>

namespace springboard {

struct MenuSnapshot {
    // A text an object answered: none for none; an object that is no string by its description.
    using Text = std::optional<std::string>;
    struct Item {
        Text title, type, bundleIdentifierToLaunch;
        bool operator==(const Item&) const = default;
    };
    struct Row {
        Text title, subtitle;
        ui::ImageSnapshot image;
        bool operator==(const Row&) const = default;
    };
    std::optional<IconSnapshot> icon;
    std::vector<Item> items;
    std::vector<Row> rows;
    bool operator==(const MenuSnapshot&) const = default;
};

} // namespace springboard
