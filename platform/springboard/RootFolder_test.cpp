// insertIcon:atIndexPath:options: of the root folder: index paths outside the lists raise as the
// platform's lists do, a full page pushes its last icon onward, and the index path comes back
// with where the icon ended up.
#include "uikit/IndexPath.h"
#include "TestDevice.h"

namespace springboard::test {
namespace {

class InsertIcon : public HomeScreenTest {
protected:
    // Page 1 full (p.0 … p.23), page 2 full (q.0 … q.23), page 3 holding r.0; a folder on page 3.
    void SetUp() override {
        HomeScreenTest::SetUp();
        json p1 = json::array(), p2 = json::array();
        for (int i = 0; i < 24; ++i) {
            p1.push_back("p." + std::to_string(i));
            p2.push_back("q." + std::to_string(i));
        }
        load({p1, p2, {"r.0", folder("Pair", {{"f.a", "f.b"}})}});
    }
    std::vector<size_t> pageSizes() const {
        std::vector<size_t> out;
        for (const auto& l : home.root().lists()) out.push_back(l.size());
        return out;
    }
    std::string at(size_t page, size_t index) const { return brief(home.snapshot().pages.at(page).at(index)); }
};

TEST_F(InsertIcon, PagesHoldTwentyFour) {
    Id root = objc::send<Id>(home.controller().iconManager(), "rootFolder");
    EXPECT_EQ(objc::send<uint64_t>(root, "maxIconCountInLists"), 24u);
}

TEST_F(InsertIcon, PlacesTheIcon) {
    struct Case {
        const char* what;
        const char* target;
        int64_t row, section;
        std::vector<size_t> sizes; // pages afterwards
        int64_t endRow, endSection;  // where the index path says the icon went
        std::string check;           // "page:index=icon" that must hold afterwards
    };
    const std::vector<Case> cases = {
        {"into a full page: its last icon goes to the next, and onward", "r.0", 0, 0, {24, 24, 2}, 0, 0, "2:0=q.23"},
        {"at the end of a page", "q.0", 2, 2, {24, 23, 3}, 2, 2, "2:2=q.0"},
        {"just past the last page: a new last page", "p.0", 0, 3, {23, 24, 2, 1}, 0, 3, "3:0=p.0"},
        {"within its own page", "p.0", 23, 0, {24, 24, 2}, 23, 0, "0:23=p.0"},
    };
    for (const Case& c : cases) {
        SetUp();
        Id path = ui::IndexPath::make(c.row, c.section);
        Id root = objc::send<Id>(home.controller().iconManager(), "rootFolder");
        Id result = objc::send<Id>(root, "insertIcon:atIndexPath:options:", icon(c.target), &path, uint64_t{0});
        EXPECT_EQ(result, icon(c.target)) << c.what;
        EXPECT_EQ(pageSizes(), c.sizes) << c.what;
        int64_t row = 0, section = 0;
        ASSERT_TRUE(ui::IndexPath::read(path, row, section)) << c.what;
        EXPECT_EQ(row, c.endRow) << c.what;
        EXPECT_EQ(section, c.endSection) << c.what;
        size_t colon = c.check.find(':'), eq = c.check.find('=');
        EXPECT_EQ(at(std::stoul(c.check.substr(0, colon)), std::stoul(c.check.substr(colon + 1, eq - colon - 1))),
                  c.check.substr(eq + 1))
            << c.what;
    }
}

TEST_F(InsertIcon, AnIndexPathOutsideTheListsRaisesAndMovesNothing) {
    struct Case {
        const char* what;
        int64_t row, section;
        const char* reason;
    };
    const Case cases[] = {
        {"a page past the one after the last", 0, 4,
         "*** -[NSMutableArray objectAtIndex:]: index 4 beyond bounds [0 .. 2]"},
        {"the largest page", 3, INT64_MAX,
         "*** -[NSMutableArray objectAtIndex:]: index 9223372036854775807 beyond bounds [0 .. 2]"},
        {"a page below the first", 0, -1,
         "*** -[NSMutableArray objectAtIndex:]: index 18446744073709551615 beyond bounds [0 .. 2]"},
        {"the most negative page", 0, INT64_MIN,
         "*** -[NSMutableArray objectAtIndex:]: index 9223372036854775808 beyond bounds [0 .. 2]"},
        {"a row past the page's end", 3, 2, "*** -[NSMutableArray insertObject:atIndex:]: index 3 beyond bounds [0 .. 1]"},
        {"a negative row", -3, 1,
         "*** -[NSMutableArray insertObject:atIndex:]: index 18446744073709551613 beyond bounds [0 .. 23]"},
        {"a row on the new last page past its start", 1, 3,
         "*** -[NSMutableArray insertObject:atIndex:]: index 1 beyond bounds for empty array"},
    };
    Id root = objc::send<Id>(home.controller().iconManager(), "rootFolder");
    const std::string before = shape();
    for (const Case& c : cases) {
        Id path = ui::IndexPath::make(c.row, c.section);
        const Id sent = path;
        try {
            objc::send<Id>(root, "insertIcon:atIndexPath:options:", icon("p.0"), &path, uint64_t{0});
            ADD_FAILURE() << c.what << ": nothing was raised";
        } catch (const objc::Exception& e) {
            EXPECT_EQ(e.name(), "NSRangeException") << c.what;
            EXPECT_EQ(e.reason(), c.reason) << c.what;
        }
        EXPECT_EQ(path, sent) << c.what;
        EXPECT_EQ(shape(), before) << c.what;
    }
}

TEST_F(InsertIcon, AnIconTakenFromAFolderLeavesItToTheFolderRules) {
    Id root = home.controller().iconManager();
    root = objc::send<Id>(root, "rootFolder");
    Id path = ui::IndexPath::make(0, 0);
    objc::send<Id>(root, "insertIcon:atIndexPath:options:", icon("f.a"), &path, uint64_t{0});
    // The folder was left with one app and the host's own rule dissolved it into that app.
    EXPECT_EQ(folderNamed("Pair"), nullptr);
    EXPECT_EQ(at(0, 0), "f.a");
    EXPECT_EQ(at(2, 2), "f.b") << shape();
}

TEST_F(InsertIcon, WhatIsNoIconOrNoIndexPathMovesNothing) {
    Id root = objc::send<Id>(home.controller().iconManager(), "rootFolder");
    std::string before = shape();
    Id path = ui::IndexPath::make(0, 0);
    Id notAPath = ns::str("0-0");
    EXPECT_EQ(objc::send<Id>(root, "insertIcon:atIndexPath:options:", Id(), &path, uint64_t{0}), nullptr);
    EXPECT_EQ(objc::send<Id>(root, "insertIcon:atIndexPath:options:", ns::str("p.1"), &path, uint64_t{0}), nullptr);
    EXPECT_EQ(objc::send<Id>(root, "insertIcon:atIndexPath:options:", icon("p.1"), &notAPath, uint64_t{0}), nullptr);
    EXPECT_EQ(objc::send<Id>(root, "insertIcon:atIndexPath:options:", icon("p.1"), static_cast<Id*>(nullptr),
                             uint64_t{0}),
              nullptr);
    EXPECT_EQ(objc::send<Id>(root, "insertIcon:atIndexPath:options:", objc::send<Id>(root, "icon"), &path,
                             uint64_t{0}),
              nullptr)
        << "the root folder's own icon never stands on a page";
    EXPECT_EQ(shape(), before);
}

// An icon in a folder is found where it stands, whichever folder took it in last: one that stands
// in two folders is still found once it has left the one that took it in last, and one in a
// folder that stands nowhere is not found at all.
TEST_F(InsertIcon, AnIconIsFoundWhereItStandsWhateverFolderTookItInLast) {
    Ref<Folder> pair = folderNamed("Pair");
    ASSERT_NE(pair, nullptr);
    Ref<Icon> app = pair->icons().front();
    EXPECT_EQ(home.root().locate(app.get()).folder, pair.get());

    Ref<Folder> aside = Folder::make("Aside"); // stands on no page
    aside->append(app);
    EXPECT_EQ(home.root().locate(app.get()).folder, pair.get()) << "the folder that took it in last stands nowhere";
    aside->remove(app.get());
    IconPlace place = home.root().locate(app.get());
    EXPECT_EQ(place.folder, pair.get());
    EXPECT_EQ(place.index, 0u);

    pair->remove(app.get());
    aside->append(app);
    EXPECT_FALSE(home.root().locate(app.get())) << "it stands only in a folder that stands nowhere";
    aside->detach();
}

} // namespace
} // namespace springboard::test
