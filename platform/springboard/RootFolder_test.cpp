// insertIcon:atIndexPath:options: of the root folder: the page is never trusted, a full page
// pushes its last icon onward, and the index path comes back with where the icon ended up.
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
    std::string at(size_t page, size_t index) const { return brief(home.describe()["pages"][page][index]); }
};

TEST_F(InsertIcon, PagesHoldTwentyFour) {
    Id root = objc::send<Id>(home.controller().iconManager(), "rootFolder");
    EXPECT_EQ(objc::send<uint64_t>(root, "maxIconCountInLists"), 24u);
}

TEST_F(InsertIcon, PlacesTheIconOrRefusesTheIndexPath) {
    struct Case {
        const char* what;
        const char* target;
        int64_t row, section;
        bool moved;
        std::vector<size_t> sizes; // pages afterwards
        int64_t endRow, endSection;  // where the index path says the icon went
        std::string check;           // "page:index=icon" that must hold afterwards
    };
    const std::vector<Case> cases = {
        {"into a full page: its last icon goes to the next, and onward", "r.0", 0, 0, true, {24, 24, 2}, 0, 0,
         "2:0=q.23"},
        {"a row past the page's end is clamped to it", "q.0", 99, 2, true, {24, 23, 3}, 2, 2, "2:2=q.0"},
        {"a negative row is the page's start", "r.0", -3, 1, true, {24, 24, 2}, 0, 1, "2:0=q.23"},
        {"past the last page: a new last page", "p.0", 0, 7, true, {23, 24, 2, 1}, 0, 3, "3:0=p.0"},
        {"a page far past the last one", "p.5", 3, INT64_MAX, true, {23, 24, 2, 1}, 0, 3, "3:0=p.5"},
        {"page below the first: nothing moves", "r.0", 0, -1, false, {24, 24, 2}, 0, -1, "2:0=r.0"},
        {"the most negative page: nothing moves", "p.0", 0, INT64_MIN, false, {24, 24, 2}, 0, INT64_MIN, "0:0=p.0"},
        {"within its own page", "p.0", 23, 0, true, {24, 24, 2}, 23, 0, "0:23=p.0"},
    };
    for (const Case& c : cases) {
        SetUp();
        Id path = ui::IndexPath::make(c.row, c.section);
        Id result = objc::send<Id>(home.controller().iconManager(), "rootFolder");
        result = objc::send<Id>(result, "insertIcon:atIndexPath:options:", icon(c.target), &path, uint64_t{0});
        EXPECT_EQ(result != nullptr, c.moved) << c.what;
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

} // namespace
} // namespace springboard::test
