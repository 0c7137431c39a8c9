#pragma once
// SBWidgetIcon: a widget on a page (from 14.0), or a stack of widgets shown as one tile (the
// first widget's). Covers 2x2 cells when small, 4x2 when medium, 4x4 when large.
#include "Icon.h"

namespace springboard {

class WidgetIcon : public Icon {
public:
    WidgetIcon() = default;
    WidgetIcon(std::string identifier, std::string gridSize, std::string container, std::string name)
        : identifier_(std::move(identifier)), gridSize_(std::move(gridSize)), container_(std::move(container)),
          name_(std::move(name)) {}

    static void registerClass();
    static bool isGridSize(const std::string& s) { return s == "small" || s == "medium" || s == "large"; }

    const std::string& identifier() const { return identifier_; }
    const std::string& gridSize() const { return gridSize_; }
    const std::string& containerBundleId() const { return container_; }
    std::string name() const override { return name_; }
    // The dictionary the layout file held for it, written back unchanged (the home screen never
    // edits a widget); none for one made here.
    const Id& source() const { return source_; }
    void setSource(Id dictionary, bool stack) {
        source_ = std::move(dictionary);
        stack_ = stack;
    }
    bool isStack() const { return stack_; }
    int slots() const override;
    IconSnapshot snapshot() const override;

private:
    std::string identifier_, gridSize_, container_, name_;
    Id source_;
    bool stack_ = false;
};

} // namespace springboard
