/*
 * Registers the widget icon class, turns its size name into a cell count and copies its fields
 * into a snapshot.
 */
#include "WidgetIcon.h"

namespace springboard {

void WidgetIcon::registerClass() { objc::define<WidgetIcon>("SBWidgetIcon", "SBIcon"); }

int WidgetIcon::slots() const {
    if (gridSize_ == "large") return 16;
    if (gridSize_ == "medium") return 8;
    // Small and any unrecognised size both count as 2x2, 4 cells.
    return 4;
}

IconSnapshot WidgetIcon::snapshot() const {
    IconSnapshot s;
    s.kind = IconSnapshot::Kind::widget;
    s.identifier = identifier_;
    s.gridSize = gridSize_;
    s.containerBundleId = container_;
    s.displayName = name_;
    s.stack = stack_;
    return s;
}

} // namespace springboard
