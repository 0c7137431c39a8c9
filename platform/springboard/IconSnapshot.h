#pragma once
// What a driver sees of an icon: its kind and what it shows; a folder with its pages of icons.
#include <string>
#include <utility>
#include <vector>

namespace springboard {

struct IconSnapshot {
    enum class Kind { app, folder, widget };
    using List = std::vector<IconSnapshot>;

    Kind kind = Kind::app;
    std::string displayName;
    std::string bundleId;                               // app
    std::string identifier, gridSize, containerBundleId; // widget
    bool stack = false;                                  // widget: a stack shown as its first
    std::vector<List> pages;                             // folder
    bool operator==(const IconSnapshot&) const = default;

    static IconSnapshot app(std::string bundleId, std::string displayName) {
        IconSnapshot s;
        s.bundleId = std::move(bundleId);
        s.displayName = std::move(displayName);
        return s;
    }
    static IconSnapshot folder(std::string displayName, std::vector<List> pages) {
        IconSnapshot s;
        s.kind = Kind::folder;
        s.displayName = std::move(displayName);
        s.pages = std::move(pages);
        return s;
    }
};

} // namespace springboard
