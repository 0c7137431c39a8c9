#pragma once
// Where the home screen stands its lists and icons, in screen points, by the device's model: the
// pages' grid below the status bar, the dock at the bottom, an open folder's page in the middle.
// The device's screen (sim/screen/web/screen.css) draws with the same measures, so an anchor
// taken from an icon view's frame points at the icon the screen draws.
//
// An icon view's frame is its image and label, centred in its cell's column at the top of its
// row; a widget takes the cells of its grid size (small 2×2, medium 4×2, large 4×4), placed as a grid places
// items in order, each in the first free cells at or after the one before it. Dock icons share
// the dock's width evenly, each with half its share of the free room on either side.
#include "Folder.h"

#include "uikit/DeviceModel.h"
#include "uikit/Geometry.h"

#include <vector>

namespace springboard {

class IconLayout {
  public:
    enum class ListKind { page, dock, folder };

    explicit IconLayout(const ui::DeviceModel& model);

    // The list view's frame on the screen.
    ui::CGRect listFrame(ListKind kind) const;
    // Each icon's frame in its list view's coordinates, in the list's order.
    std::vector<ui::CGRect> iconFrames(ListKind kind, const Folder::List& icons) const;

  private:
    struct Grid {
        double top, height, inset; // the list below the screen's top, its height, its side insets
        int columns;
        double rowHeight;
    };
    std::vector<ui::CGRect> gridFrames(const Grid& grid, double width, const Folder::List& icons) const;
    std::vector<ui::CGRect> dockFrames(size_t count) const;

    ui::CGSize screen_;
    Grid page_;
    Grid folder_;
    double folderWidth_;
    double iconWidth_, iconImage_;
    ui::CGRect dock_;
    double dockInset_;
};

} // namespace springboard
