// The table's rows on screen, its cells, and updates asked for from inside an update.
#include "IndexPath.h"
#include "TableView.h"

#include "foundation/Array.h"
#include "objc/Exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ui {
namespace {

using objc::Object;
using objc::Sel;

// A data source and delegate with `sections` sections of `rows` rows, that records what the
// table asked and can ask the table for a reload from inside its cell lookup.
class Source : public objc::Object {
public:
    int64_t sections = 3, rows = 5;
    std::vector<std::pair<int64_t, int64_t>> asked, shown;
    TableView* reloadFrom = nullptr; // when set, cell lookups ask to reload the visible rows…
    int reloadsLeft = 0;              // …this many times
    bool noCell = false;              // when set, cell lookups give none
};

Source* src(Object* o) { return static_cast<Source*>(o); }

objc::Class* sourceClass() {
    static objc::Class* cls = objc::define<Source>("TestTableSource", "NSObject")
        .method("numberOfSectionsInTableView:", +[](Object* o, Sel, Id) -> int64_t { return src(o)->sections; })
        .method("tableView:numberOfRowsInSection:", +[](Object* o, Sel, Id, int64_t) -> int64_t { return src(o)->rows; })
        .method("tableView:cellForRowAtIndexPath:", +[](Object* o, Sel, Id, Id path) -> Id {
            auto p = objc::cast<IndexPath>(path);
            src(o)->asked.emplace_back(p->section(), p->row());
            if (TableView* t = src(o)->reloadFrom; t && src(o)->reloadsLeft > 0) {
                --src(o)->reloadsLeft;
                t->reloadRows(t->indexPathsForVisibleRows(), 5);
            }
            if (src(o)->noCell) return Id();
            return objc::make<TableViewCell>();
        })
        .method("tableView:willDisplayCell:forRowAtIndexPath:", +[](Object* o, Sel, Id, Id, Id path) {
            auto p = objc::cast<IndexPath>(path);
            src(o)->shown.emplace_back(p->section(), p->row());
        })
        .method("tableView:heightForHeaderInSection:", +[](Object*, Sel, Id, int64_t s) -> double { return s == 0 ? 0 : 50; })
        .cls();
    return cls;
}

struct Table {
    Ref<TableView> table = objc::make<TableView>();
    Ref<Source> source;
    explicit Table(double height) {
        source = objc::cast<Source>(sourceClass()->createInstance());
        table->setFrame(CGRectMake(0, 0, 390, height));
        table->setDataSource(source);
        table->setDelegate(source);
    }
    std::vector<std::pair<int64_t, int64_t>> visible() const {
        std::vector<std::pair<int64_t, int64_t>> out;
        auto paths = objc::cast<ns::Array>(table->indexPathsForVisibleRows());
        for (const Id& p : paths->items())
            out.emplace_back(objc::cast<IndexPath>(p)->section(), objc::cast<IndexPath>(p)->row());
        return out;
    }
};

TEST(TableView, OnlyRowsInViewHaveCellsAndEachIsShownWhenItComesIntoView) {
    Table t(100); // section 0 has no header: rows 0 and 1 (44 points each) and the top of row 2
    t.table->reloadData();
    using V = std::vector<std::pair<int64_t, int64_t>>;
    EXPECT_EQ(t.visible(), (V{{0, 0}, {0, 1}, {0, 2}}));
    EXPECT_EQ(t.source->shown, t.source->asked);
    EXPECT_FALSE(t.table->cellForRowAtIndexPath(IndexPath::make(4, 0))) << "off screen: no cell";
    EXPECT_TRUE(t.table->cellForRowAtIndexPath(IndexPath::make(2, 0)));

    t.source->shown.clear();
    t.table->setContentOffset({0, 200}); // [200, 300): row 4 (176-220), section 1's header, its row 0 (270-314)
    EXPECT_EQ(t.visible(), (V{{0, 4}, {1, 0}}));
    EXPECT_EQ(t.source->shown, (V{{0, 4}, {1, 0}})) << "only rows new in view are shown";
    EXPECT_FALSE(t.table->cellForRowAtIndexPath(IndexPath::make(0, 0)));
    EXPECT_EQ(t.table->rectForRowAtIndexPath(IndexPath::make(1, 1)), CGRectMake(0, 220 + 50 + 44, 390, 44));
}

TEST(TableView, AReloadOfRowsShowsThemAgainAndAsksForTheirCells) {
    Table t(100);
    t.table->reloadData();
    t.source->asked.clear();
    t.source->shown.clear();
    t.table->reloadRows(ns::array({IndexPath::make(1, 0), IndexPath::make(4, 0)}), 5);
    using V = std::vector<std::pair<int64_t, int64_t>>;
    EXPECT_EQ(t.source->asked, (V{{0, 1}})) << "a row out of view is left for when it is shown";
    EXPECT_EQ(t.source->shown, (V{{0, 1}}));
}

// What the platform refuses raises: no cell for a row, an index path the table does not have.
TEST(TableView, ANilCellOrAnIndexPathOutsideTheTableRaises) {
    auto raised = [](const std::function<void()>& f) -> std::string {
        try {
            f();
        } catch (const objc::Exception& e) {
            return e.name() + ": " + e.reason();
        }
        return "nothing";
    };
    Table t(100); // 3 sections of 5 rows
    t.table->reloadData();
    struct Case {
        int64_t section, row;
        const char* says;
    };
    for (const Case& c : {Case{0, 5, "row (5) beyond bounds (5) for section (0)."}, Case{3, 0, "section (3) beyond bounds (3)."},
                          Case{0, -1, "row (-1) beyond bounds (5)"}, Case{-1, 0, "section (-1) beyond bounds (3)."}}) {
        const std::string rect = raised([&] { t.table->rectForRowAtIndexPath(IndexPath::make(c.row, c.section)); });
        EXPECT_EQ(rect.rfind("NSRangeException: -[UITableView rectForRowAtIndexPath:]: ", 0), 0u) << rect;
        EXPECT_NE(rect.find(c.says), std::string::npos) << rect;
        const std::string reload =
            raised([&] { t.table->reloadRows(ns::array({IndexPath::make(0, 0), IndexPath::make(c.row, c.section)}), 5); });
        EXPECT_EQ(reload.rfind("NSRangeException: -[UITableView reloadRowsAtIndexPaths:withRowAnimation:]: ", 0), 0u) << reload;
    }
    EXPECT_EQ(raised([&] { t.table->rectForRowAtIndexPath(IndexPath::make(4, 2)); }), "nothing") << "the last row is in";

    t.source->noCell = true;
    const std::string nil = raised([&] { t.table->reloadData(); });
    EXPECT_EQ(nil.rfind("NSInternalInconsistencyException: UITableView (<UITableView: ", 0), 0u) << nil;
    EXPECT_NE(nil.find("failed to obtain a cell from its dataSource (<TestTableSource: "), std::string::npos) << nil;
    EXPECT_FALSE(t.table->isUpdating()) << "the update in progress ended with the raise";
}

TEST(TableView, AReloadAskedForDuringAnUpdateReEntersIt) {
    using V = std::vector<std::pair<int64_t, int64_t>>;
    Table t(100);
    t.table->reloadData();
    t.source->asked.clear();
    t.source->reloadFrom = t.table.get();
    t.source->reloadsLeft = 1;
    const uint64_t updates = t.table->updatesRun();
    t.table->reloadRows(t.table->indexPathsForVisibleRows(), 5);
    EXPECT_EQ(t.source->asked, (V{{0, 0}, {0, 0}, {0, 1}, {0, 2}, {0, 1}, {0, 2}}))
        << "the first lookup's reload ran inside it, over the rows shown at that moment";
    EXPECT_EQ(t.table->updatesRun(), updates + 2);
    EXPECT_EQ(t.table->joinedUpdates(), 0u);

    // During a layout too: the reload runs at once, inside the layout, before the row that came
    // into view and asked for it is shown.
    t.source->asked.clear();
    t.source->shown.clear();
    t.source->reloadsLeft = 1;
    t.table->setContentOffset({0, 44});
    EXPECT_EQ(t.source->asked, (V{{0, 3}, {0, 1}, {0, 2}}));
    EXPECT_EQ(t.source->shown, (V{{0, 1}, {0, 2}, {0, 3}}));
    EXPECT_FALSE(t.table->isUpdating());
}

} // namespace
} // namespace ui
