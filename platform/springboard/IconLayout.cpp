/*
 * Works out, in points, where a screen draws its lists and the icons in them. The constructor
 * picks the page and dock measures for a pad, a phone with a home button or one without.
 * listFrame() then places a list on the screen and iconFrames() places icons inside that list, so
 * the two have to be added to get a screen position. Pages and folders share one cell-filling
 * grid, while the dock divides its width evenly.
 */
#include "IconLayout.h"

#include "WidgetIcon.h"

#include <algorithm>

namespace springboard {

namespace {
constexpr double labelGap = 5, labelHeight = 14; // below an icon's image

// A widget's cells across and down, by its grid size; an icon takes one.
std::pair<int, int> cellsOf(const Ref<Icon>& icon) {
    auto widget = objc::cast<WidgetIcon>(icon);
    if (!widget) return {1, 1};
    if (widget->gridSize() == "medium") return {4, 2};
    if (widget->gridSize() == "large") return {4, 4};
    // Reached for a small widget and for any other size but the two above.
    return {2, 2};
}
} // namespace

IconLayout::IconLayout(const ui::DeviceModel& model) : screen_(model.points) {
    const double w = screen_.width, h = screen_.height, bar = model.statusBarHeight;
    constexpr double folderTop = 150 + 39 + 24; // the folder's title, its line, the gap to the panel
    folderWidth_ = 320;
    if (model.idiom == ui::DeviceModel::Idiom::pad) {
        page_ = {bar + 40, 700, 50, 6, 150};
        iconWidth_ = 96;
        iconImage_ = 74;
        dock_ = ui::CGRectMake((w - 440) / 2, h - 18 - 100, 440, 100);
    } else if (model.homeButton) {
        page_ = {bar + 12, 520, 14, 4, 88};
        iconWidth_ = 76;
        iconImage_ = 60;
        dock_ = ui::CGRectMake(8, h - 6 - 86, w - 16, 86);
    } else {
        page_ = {bar + 11, 560, 20, 4, 93};
        iconWidth_ = 76;
        iconImage_ = 60;
        dock_ = ui::CGRectMake(12, h - 22 - 96, w - 24, 96);
    }
    folder_ = {folderTop, 330, 8, 3, 100};
    dockInset_ = 10;
}

ui::CGRect IconLayout::listFrame(ListKind kind) const {
    switch (kind) {
    case ListKind::dock:
        return dock_;
    case ListKind::folder:
        return ui::CGRectMake((screen_.width - folderWidth_) / 2, folder_.top, folderWidth_, folder_.height);
    case ListKind::page:
        break;
    }
    return ui::CGRectMake(0, page_.top, screen_.width, page_.height);
}

std::vector<ui::CGRect> IconLayout::iconFrames(ListKind kind, const Folder::List& icons) const {
    switch (kind) {
    case ListKind::dock:
        return dockFrames(icons.size());
    case ListKind::folder: {
        // The folder's page keeps 18 points above its first row.
        auto frames = gridFrames(folder_, folderWidth_, icons);
        for (auto& f : frames)
            f.origin.y += 18;
        return frames;
    }
    case ListKind::page:
        break;
    }
    return gridFrames(page_, screen_.width, icons);
}

// Fills cells left to right and row by row, in list order. The cursor only moves forward, so a gap
// left before a wide item stays empty: after three icons in a four-column row, a medium widget
// starts the next row and the fourth cell is not used later.
std::vector<ui::CGRect> IconLayout::gridFrames(const Grid& grid, double width,
                                               const Folder::List& icons) const {
    const double column = (width - 2 * grid.inset) / grid.columns;
    std::vector<std::vector<bool>> taken; // rows of cells
    auto isFree = [&](size_t row, int col, int across, int down) {
        // Rows not yet in taken count as free, so the search for cells always ends.
        for (size_t r = row; r < row + down; ++r)
            for (int c = col; c < col + across; ++c)
                if (r < taken.size() && taken[r][c]) return false;
        return true;
    };
    std::vector<ui::CGRect> out;
    size_t row = 0;
    int col = 0;
    for (const Ref<Icon>& icon : icons) {
        auto [across, down] = cellsOf(icon);
        // Without the cap, a four-cell widget in a three-column folder would never fit and the
        // search below would not end.
        across = std::min(across, grid.columns);
        // Forward from the cursor to the first cells that hold the item.
        while (col + across > grid.columns || !isFree(row, col, across, down)) {
            if (++col + across > grid.columns) {
                col = 0;
                ++row;
            }
        }
        while (taken.size() < row + down)
            taken.emplace_back(grid.columns, false);
        for (size_t r = row; r < row + down; ++r)
            for (int c = col; c < col + across; ++c)
                taken[r][c] = true;
        const double cellsWidth = column * across;
        const double boxWidth = across == 1 ? std::min(iconWidth_, column) : cellsWidth;
        // A single icon gets its image and label, 60 + 5 + 14 = 79 points on a phone, and is
        // centred across its column; a widget fills its cells in full.
        const double boxHeight = across == 1 ? iconImage_ + labelGap + labelHeight : grid.rowHeight * down;
        out.push_back(ui::CGRectMake(grid.inset + column * col + (cellsWidth - boxWidth) / 2,
                                     grid.rowHeight * row, boxWidth, boxHeight));
        col += across;
        if (col >= grid.columns) {
            col = 0;
            ++row;
        }
    }
    return out;
}

std::vector<ui::CGRect> IconLayout::dockFrames(size_t count) const {
    std::vector<ui::CGRect> out;
    if (!count) return out;
    const double inner = dock_.size.width - 2 * dockInset_;
    const double n = static_cast<double>(count);
    // Icons give way when they are more than the dock holds.
    const double box = std::min(iconWidth_, inner / n);
    const double share = (inner - box * n) / n;
    const double y = (dock_.size.height - iconImage_) / 2;
    for (size_t i = 0; i < count; ++i)
        out.push_back(ui::CGRectMake(dockInset_ + share / 2 + static_cast<double>(i) * (box + share), y, box,
                                     iconImage_));
    return out;
}

} // namespace springboard
