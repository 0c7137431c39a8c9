#pragma once
// UIScrollView and UITableView.
//
// A scroll view has a content offset; setting it tells the delegate (scrollViewDidScroll:). A
// table lays out, top to bottom: its header view (made as wide as the table, as tall as its
// frame), then per section a header (height from the delegate's
// tableView:heightForHeaderInSection:, else 28) and its rows (44 points each). Only rows that overlap the visible area [offset, offset + frame height) have
// cells: a row that comes into view gets its cell from the data source
// (tableView:cellForRowAtIndexPath:) and is then shown to the delegate
// (tableView:willDisplayCell:forRowAtIndexPath:); a row that leaves the view loses its cell, and
// cellForRowAtIndexPath: answers none for it.
//
// As strict as the platform: a data source that gives no cell raises
// NSInternalInconsistencyException ("UITableView (<table>) failed to obtain a cell from its
// dataSource (<source>)"), and rectForRowAtIndexPath: or reloadRowsAtIndexPaths:withRowAnimation:
// with an index path outside the table raises NSRangeException.
//
// Data source and delegate are weak, as on the platform: their owner clears them before it ends.
// Data source messages: numberOfSectionsInTableView: (default 1), tableView:numberOfRowsInSection:,
// tableView:cellForRowAtIndexPath:.
//
// Re-entrant updates, as on the platform. A reload asked for from inside the data source or the
// delegate, during a reload or a layout, runs at once, inside the one in progress: nothing is
// joined or deferred. A data source whose cell lookup asks for a reload of the visible rows
// therefore reloads without end (until the stack runs out); a caller that can cause that carries
// its own guard. Only a layout asked for during a layout does nothing: the rows are being laid
// out already.
//
// Registered as "UIScrollView" (a "UIView") with contentOffset, setContentOffset:,
// setContentOffset:animated:, contentSize, adjustedContentInset, delegate, setDelegate:, keyboardDismissMode,
// setKeyboardDismissMode:; and "UITableView" with initWithFrame:style:, dataSource,
// setDataSource:, reloadData, numberOfSections, numberOfRowsInSection:, cellForRowAtIndexPath:,
// indexPathsForVisibleRows, reloadRowsAtIndexPaths:withRowAnimation:, tableHeaderView,
// setTableHeaderView:, rectForRowAtIndexPath:, separatorColor, setSeparatorColor:, tintColor,
// setTintColor:, layoutIfNeeded. Main thread only.
#include "Geometry.h"
#include "IndexPath.h"
#include "TableViewCell.h"
#include "View.h"

#include <map>
#include <vector>

namespace ui {

class ScrollView : public View {
public:
    static void registerClass();
    CGPoint contentOffset() const { return offset_; }
    // Sets the offset, lays out what it shows, then sends scrollViewDidScroll: to the delegate.
    void setContentOffset(CGPoint offset);
    virtual CGSize contentSize() const { return {frame().size.width, 0}; }
    // The insets the bars above and below add to the content's (adjustedContentInset): a pane's
    // table under the status and navigation bars has their height on top. Set by whoever places
    // the view under the bars (the platform does it in layout); zero otherwise.
    UIEdgeInsets adjustedContentInset() const { return adjustedInset_; }
    void setAdjustedContentInset(UIEdgeInsets insets) { adjustedInset_ = insets; }

    Id delegate() const { return Id(delegate_); }
    void setDelegate(Id delegate) { delegate_ = delegate.get(); }
    objc::Object* delegateObject() const noexcept { return delegate_; }
    int64_t keyboardDismissMode() const { return keyboardDismissMode_; }
    void setKeyboardDismissMode(int64_t mode) { keyboardDismissMode_ = mode; }

protected:
    virtual void layoutForOffset() {}

private:
    CGPoint offset_;
    UIEdgeInsets adjustedInset_;
    objc::Object* delegate_ = nullptr; // weak
    int64_t keyboardDismissMode_ = 0;
};

class TableView : public ScrollView {
public:
    static void registerClass();
    static constexpr double rowHeight = 44;
    static constexpr double defaultHeaderHeight = 28;

    Id dataSource() const { return Id(dataSource_); }
    void setDataSource(Id source) { dataSource_ = source.get(); }
    int64_t style() const { return style_; }
    void setStyle(int64_t style) { style_ = style; }

    // Forgets every cell and shows the rows in view again from the data source.
    void reloadData();
    // Shows the rows in view that are not shown yet (and forgets those out of view).
    void layoutIfNeeded();
    // Asks the data source again for the cells of those rows that are in view, and shows them.
    void reloadRows(Id indexPaths, int64_t animation);

    int64_t numberOfSections() const;
    int64_t numberOfRowsInSection(int64_t section) const;
    Id cellForRowAtIndexPath(Id indexPath) const;
    // NSArray of NSIndexPath, top to bottom.
    Id indexPathsForVisibleRows() const;
    CGRect rectForRowAtIndexPath(Id indexPath) const;
    CGSize contentSize() const override;

    Id tableHeaderView() const { return headerView_; }
    void setTableHeaderView(Id view);
    Id separatorColor() const { return separatorColor_; }
    void setSeparatorColor(Id color) { separatorColor_ = std::move(color); }
    Id tintColor() const { return tintColor_; }
    void setTintColor(Id color) { tintColor_ = std::move(color); }

    // For drivers and tests: how many layouts were asked for during a layout (and did nothing),
    // and how many updates (reloads and layouts, nested ones too) ran.
    uint64_t joinedUpdates() const noexcept { return joined_; }
    uint64_t updatesRun() const noexcept { return updates_; }
    bool isUpdating() const noexcept { return updating_ > 0; }

    ~TableView() override;

protected:
    void layoutForOffset() override { layoutIfNeeded(); }

private:
    struct Row {
        int64_t section, row;
        bool operator<(const Row& o) const { return section != o.section ? section < o.section : row < o.row; }
    };
    double headerHeight(int64_t section) const;
    // Raises NSRangeException, as the platform does, for a row the table does not have.
    void requireRow(int64_t section, int64_t row, const char* selector) const;
    std::vector<Row> rowsInView() const;
    void show(const Row& r);
    template <class F> void update(F&& fn);
    void reloadRowSet(const std::vector<Row>& rows);

    objc::Object* dataSource_ = nullptr; // weak
    int64_t style_ = 1;                  // grouped
    Id headerView_;
    Id separatorColor_;
    Id tintColor_;
    std::map<Row, Ref<View>> cells_;
    int updating_ = 0;
    bool layingOut_ = false;
    uint64_t joined_ = 0;
    uint64_t updates_ = 0;
};

} // namespace ui
