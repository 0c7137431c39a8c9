/*
 * Computes a table's layout from its data source and holds cells for the rows in view. A new
 * offset leads through layoutForOffset to layoutIfNeeded, which drops cells out of view and has
 * show fetch the missing ones; reloadData empties the cell map first, and reloadRows replaces
 * cells already held. All three do their work inside update. Counts and header heights are asked
 * for anew rather than cached, so rowsInView, contentSize and rectForRowAtIndexPath must add them
 * up in the same way.
 */
#include "TableView.h"

#include "foundation/Array.h"
#include "objc/Exception.h"

#include <algorithm>
#include <string>

namespace ui {

// The offset is stored first because the layout reads it, and the delegate hears last, so it finds
// the cells for the new position.
void ScrollView::setContentOffset(CGPoint offset) {
    offset_ = offset;
    layoutForOffset();
    if (delegate_ && objc::respondsTo(delegate_, "scrollViewDidScroll:")) {
        // The delegate is weak, so a reference is held in case the callback drops its last owner.
        Id keep(delegate_);
        objc::send<void>(keep.get(), "scrollViewDidScroll:", Id(this));
    }
}

TableView::~TableView() = default;

// No data source means no sections, one that does not implement the message means one, and a
// negative answer counts as zero.
int64_t TableView::numberOfSections() const {
    if (!dataSource_) return 0;
    if (!objc::respondsTo(dataSource_, "numberOfSectionsInTableView:")) return 1;
    return std::max<int64_t>(0, objc::send<int64_t>(dataSource_, "numberOfSectionsInTableView:", Id(const_cast<TableView*>(this))));
}

int64_t TableView::numberOfRowsInSection(int64_t section) const {
    if (!dataSource_ || section < 0 || !objc::respondsTo(dataSource_, "tableView:numberOfRowsInSection:")) return 0;
    return std::max<int64_t>(
        0, objc::send<int64_t>(dataSource_, "tableView:numberOfRowsInSection:", Id(const_cast<TableView*>(this)), section));
}

// The default applies just when the delegate lacks the method; a delegate that answers 0 gets no
// header space.
double TableView::headerHeight(int64_t section) const {
    objc::Object* d = delegateObject();
    if (d && objc::respondsTo(d, "tableView:heightForHeaderInSection:")) {
        double h = objc::send<double>(d, "tableView:heightForHeaderInSection:", Id(const_cast<TableView*>(this)), section);
        return h > 0 ? h : 0; // a negative or NaN height takes no room
    }
    return defaultHeaderHeight;
}

// The section is checked first, so rows are counted just for a section that exists. With two
// sections, section 2 raises "section (2) beyond bounds (2)".
void TableView::requireRow(int64_t section, int64_t row, const char* selector) const {
    const int64_t sections = numberOfSections();
    if (section < 0 || section >= sections)
        objc::Exception::raise(objc::NSRangeException, std::string("-[UITableView ") + selector + "]: section (" +
                                                           std::to_string(section) + ") beyond bounds (" +
                                                           std::to_string(sections) + ").");
    const int64_t rows = numberOfRowsInSection(section);
    if (row < 0 || row >= rows)
        objc::Exception::raise(objc::NSRangeException, std::string("-[UITableView ") + selector + "]: row (" +
                                                           std::to_string(row) + ") beyond bounds (" +
                                                           std::to_string(rows) + ") for section (" +
                                                           std::to_string(section) + ").");
}

// An unreadable path gives the zero rectangle; a readable one outside the table raises. With no
// header view, default headers and 3 rows in section 0, row 2 of section 1 starts at (28 + 132) +
// 28 + 88 = 276.
CGRect TableView::rectForRowAtIndexPath(Id indexPath) const {
    int64_t row = 0, section = 0;
    if (!IndexPath::read(indexPath, row, section)) return CGRectZero;
    requireRow(section, row, "rectForRowAtIndexPath:");
    double y = 0;
    if (auto h = objc::cast<View>(headerView_)) y += h->frame().size.height;
    for (int64_t s = 0; s < section; ++s) y += headerHeight(s) + rowHeight * static_cast<double>(numberOfRowsInSection(s));
    y += headerHeight(section) + rowHeight * static_cast<double>(row);
    return CGRectMake(0, y, frame().size.width, rowHeight);
}

CGSize TableView::contentSize() const {
    double y = 0;
    if (auto h = objc::cast<View>(headerView_)) y += h->frame().size.height;
    const int64_t sections = numberOfSections();
    for (int64_t s = 0; s < sections; ++s) y += headerHeight(s) + rowHeight * static_cast<double>(numberOfRowsInSection(s));
    return {frame().size.width, y};
}

// Rows come out sorted by section and row, which layoutIfNeeded needs for its binary search. With
// no header view, offset 50 and height 100, rows start at 28, 72, 116 and 160, and the first three
// overlap 50 to 150. A row that ends exactly at the top edge is out.
std::vector<TableView::Row> TableView::rowsInView() const {
    std::vector<Row> rows;
    const double top = contentOffset().y;
    const double bottom = top + frame().size.height;
    double y = 0;
    if (auto h = objc::cast<View>(headerView_)) y += h->frame().size.height;
    const int64_t sections = numberOfSections();
    for (int64_t s = 0; s < sections && y < bottom; ++s) {
        y += headerHeight(s);
        const int64_t count = numberOfRowsInSection(s);
        for (int64_t r = 0; r < count; ++r, y += rowHeight)
            if (y < bottom && y + rowHeight > top) rows.push_back({s, r});
    }
    return rows;
}

namespace {
// Counts an update in progress for as long as it runs, also when the data source raises.
struct Scope {
    int& depth;
    explicit Scope(int& d) : depth(++d) {}
    ~Scope() { --depth; }
};
} // namespace

// Locals end in reverse order, so the depth is lowered before the reference is released. A run
// that raises is still counted in updates_.
template <class F> void TableView::update(F&& fn) {
    Ref<TableView> keep(this); // the data source may drop the last other reference to the table
    Scope running(updating_);
    ++updates_;
    fn();
}

void TableView::show(const Row& r) {
    Ref<IndexPath> path = IndexPath::make(r.row, r.section);
    Id cell;
    if (dataSource_ && objc::respondsTo(dataSource_, "tableView:cellForRowAtIndexPath:"))
        cell = objc::send<Id>(dataSource_, "tableView:cellForRowAtIndexPath:", Id(this), Id(path));
    Ref<View> view = objc::cast<View>(cell);
    // A missing data source, a missing method and an answer that is not a view all end here,
    // before the map is touched.
    if (!view)
        objc::Exception::raise(objc::NSInternalInconsistencyException,
                               "UITableView (" + description() + ") failed to obtain a cell from its dataSource (" +
                                   (dataSource_ ? dataSource_->description() : std::string("(null)")) + ")");
    // This counts the rows again, so a data source that lost the row while making its cell raises
    // NSRangeException.
    view->setFrame(rectForRowAtIndexPath(path));
    // Stored before the delegate is told, so cellForRowAtIndexPath: already finds the cell from
    // inside the callback.
    cells_[r] = view;
    objc::Object* d = delegateObject();
    if (d && objc::respondsTo(d, "tableView:willDisplayCell:forRowAtIndexPath:")) {
        Id keep(d);
        objc::send<void>(keep.get(), "tableView:willDisplayCell:forRowAtIndexPath:", Id(this), Id(view), Id(path));
    }
}

void TableView::reloadData() {
    update([this] {
        // The row list is taken once, after clearing; a reload nested in show runs to its end,
        // then this loop goes on with its own list.
        cells_.clear();
        for (const Row& r : rowsInView()) show(r);
    });
}

void TableView::layoutIfNeeded() {
    // An offset set during a layout is stored, but its rows wait for the next layout or reload.
    if (layingOut_) {
        ++joined_;
        return;
    }
    layingOut_ = true;
    struct Reset {
        bool& on;
        ~Reset() { on = false; }
    } reset{layingOut_};
    update([this] {
        const std::vector<Row> rows = rowsInView();
        for (auto it = cells_.begin(); it != cells_.end();)
            it = std::binary_search(rows.begin(), rows.end(), it->first) ? std::next(it) : cells_.erase(it);
        // The map is looked up again for each row, as a reload nested in show may already have
        // supplied its cell.
        for (const Row& r : rows)
            if (!cells_.count(r)) show(r);
    });
}

// The old cell stays in the map until its replacement arrives. Rows without a cell are skipped.
void TableView::reloadRowSet(const std::vector<Row>& rows) {
    update([&] {
        for (const Row& r : rows)
            if (cells_.count(r)) show(r);
    });
}

// Paths are all checked before any cell is replaced, so one outside the table raises with nothing
// changed. Unreadable paths are skipped, and a repeated path fetches its cell twice.
void TableView::reloadRows(Id indexPaths, int64_t) {
    std::vector<Row> rows;
    if (auto list = objc::cast<ns::Array>(indexPaths))
        for (const Id& p : list->items()) {
            int64_t row = 0, section = 0;
            if (IndexPath::read(p, row, section)) {
                requireRow(section, row, "reloadRowsAtIndexPaths:withRowAnimation:");
                rows.push_back({section, row});
            }
        }
    reloadRowSet(rows);
}

// There is no range check here: a path outside the table gives nil instead of raising.
Id TableView::cellForRowAtIndexPath(Id indexPath) const {
    int64_t row = 0, section = 0;
    if (!IndexPath::read(indexPath, row, section)) return nullptr;
    auto it = cells_.find({section, row});
    return it == cells_.end() ? Id() : Id(it->second);
}

// The map's order, section then row, is what makes the result run top to bottom.
Id TableView::indexPathsForVisibleRows() const {
    auto out = ns::mutableArray();
    for (const auto& [r, cell] : cells_) out->add(IndexPath::make(r.row, r.section));
    return out;
}

// Anything that is not a view, nil included, just removes the old header.
void TableView::setTableHeaderView(Id view) {
    if (auto old = objc::cast<View>(headerView_)) old->removeFromSuperview();
    auto header = objc::cast<View>(view);
    headerView_ = header ? view : Id();
    if (!header) return;
    // As on the platform, the header spans the table; its height stays the caller's.
    CGRect f = header->frame();
    header->setFrame(CGRectMake(0, 0, frame().size.width, f.size.height));
    addSubview(headerView_);
}

void ScrollView::registerClass() {
    objc::define<ScrollView>("UIScrollView", "UIView")
        .property<&ScrollView::contentOffset, &ScrollView::setContentOffset>("contentOffset")
        .method("setContentOffset:animated:",
                +[](objc::Object* o, objc::Sel, CGPoint p, bool) { objc::self<ScrollView>(o)->setContentOffset(p); })
        .method<&ScrollView::contentSize>("contentSize")
        .method<&ScrollView::adjustedContentInset>("adjustedContentInset")
        .property<&ScrollView::delegate, &ScrollView::setDelegate>("delegate")
        .property<&ScrollView::keyboardDismissMode, &ScrollView::setKeyboardDismissMode>(
            "keyboardDismissMode");
}

// Names UIScrollView as parent, which supplies the offset and delegate selectors.
void TableView::registerClass() {
    objc::define<TableView>("UITableView", "UIScrollView")
        .method("initWithFrame:style:", +[](objc::Object* o, objc::Sel, CGRect frame, int64_t style) -> Id {
            objc::self<TableView>(o)->setFrame(frame);
            objc::self<TableView>(o)->setStyle(style);
            return Id(o);
        })
        .property<&TableView::dataSource, &TableView::setDataSource>("dataSource")
        .method<&TableView::reloadData>("reloadData")
        .method<&TableView::layoutIfNeeded>("layoutIfNeeded")
        .method<&TableView::numberOfSections>("numberOfSections")
        .method<&TableView::numberOfRowsInSection>("numberOfRowsInSection:")
        .method<&TableView::cellForRowAtIndexPath>("cellForRowAtIndexPath:")
        .method<&TableView::indexPathsForVisibleRows>("indexPathsForVisibleRows")
        .method<&TableView::reloadRows>("reloadRowsAtIndexPaths:withRowAnimation:")
        .method<&TableView::rectForRowAtIndexPath>("rectForRowAtIndexPath:")
        .property<&TableView::tableHeaderView, &TableView::setTableHeaderView>("tableHeaderView")
        .property<&TableView::separatorColor, &TableView::setSeparatorColor>("separatorColor")
        .property<&TableView::tintColor, &TableView::setTintColor>("tintColor");
}

} // namespace ui
