/*
 * Registers the widget class beneath SBIcon and derives a widget's cell count and JSON description
 * from its stored fields.
 */
#include "WidgetIcon.h"

namespace springboard {

void WidgetIcon::registerClass() { objc::define<WidgetIcon>("SBWidgetIcon", "SBIcon"); }

// An unrecognised size counts as small: 2x2, so 4.
int WidgetIcon::slots() const {
    if (gridSize_ == "large") return 16;
    if (gridSize_ == "medium") return 8;
    return 4;
}

nlohmann::json WidgetIcon::describe() const {
    nlohmann::json d = {{"kind", "widget"},
                        {"identifier", identifier_},
                        {"gridSize", gridSize_},
                        {"containerBundleId", container_},
                        {"displayName", name_}};
    // Written only for stacks; readers must take absence as false.
    if (stack_) d["stack"] = true;
    return d;
}

} // namespace springboard
