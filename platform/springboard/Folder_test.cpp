// normalize(): icons past a list's capacity open the next list, in order, and empty lists go.
#include "ApplicationIcon.h"
#include "RootFolder.h"
#include "TestDevice.h"
#include "WidgetIcon.h"

#include "foundation/Array.h"
#include "foundation/Dictionary.h"
#include "foundation/String.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace springboard {
namespace {

// An icon per word: "w4"/"w8"/"w16" a widget of that many cells, anything else an app.
Ref<Icon> icon(const std::string& name) {
    if (name == "w4" || name == "w8" || name == "w16") {
        const char* size = name == "w4" ? "small" : name == "w8" ? "medium" : "large";
        return objc::make<WidgetIcon>(name, size, "", name);
    }
    return ApplicationIcon::make({name, name, {}});
}

// `n` apps named prefix0 … prefix(n-1).
std::vector<std::string> apps(const std::string& prefix, int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(prefix + std::to_string(i));
    return out;
}

using Names = std::vector<std::vector<std::string>>;

Names namesOf(const Folder& f) {
    Names out;
    for (const Folder::List& l : f.lists()) {
        out.emplace_back();
        for (const Ref<Icon>& i : l) {
            auto app = objc::cast<ApplicationIcon>(i);
            out.back().push_back(app ? app->bundleId() : objc::cast<WidgetIcon>(i)->identifier());
        }
    }
    return out;
}

void fill(Folder& f, const Names& lists) {
    std::vector<Folder::List> out;
    for (const auto& l : lists) {
        out.emplace_back();
        for (const std::string& n : l) out.back().push_back(icon(n));
    }
    f.setLists(std::move(out));
}

std::vector<size_t> sizesOf(const Folder& f) {
    std::vector<size_t> out;
    for (const Folder::List& l : f.lists()) out.push_back(l.size());
    return out;
}

// Concatenation of the lists, so order can be compared across pages.
std::vector<std::string> flat(const Names& lists) {
    std::vector<std::string> out;
    for (const auto& l : lists) out.insert(out.end(), l.begin(), l.end());
    return out;
}

// The home screen's classes are registered once it has started.
using FolderNormalize = test::HomeScreenTest;
using FolderName = test::HomeScreenTest;

// The name is one string object until it changes, as the platform's property answers it (so what
// was made of it, as a sort's collation key, lasts until then); none or a non-string is the empty name.
TEST_F(FolderName, DisplayNameIsOneObjectUntilRenamed) {
    Ref<Folder> f = Folder::make("Games");
    const Id first = objc::send<Id>(f, "displayName");
    EXPECT_EQ(objc::send<Id>(f, "displayName").get(), first.get());
    objc::send<void>(f, "setDisplayName:", Id(ns::str("Work")));
    EXPECT_NE(objc::send<Id>(f, "displayName").get(), first.get());
    EXPECT_EQ(f->name(), "Work");
    EXPECT_EQ(ns::text(first), "Games");
    for (const Id& odd : {Id(), Id(ns::integer(3))}) {
        objc::send<void>(f, "setDisplayName:", odd);
        EXPECT_EQ(f->name(), "");
        EXPECT_TRUE(ns::equals(objc::send<Id>(f, "displayName"), ""));
    }
    f->detach();
}

TEST_F(FolderNormalize, OverfullListsSpillInOrderAndEmptyListsGo) {
    struct Case {
        const char* what;
        std::vector<int> sizes;
        std::vector<size_t> expected;
    };
    const Case cases[] = {
        {"lists that fit stay as they are", {9, 3, 9}, {9, 3, 9}},
        {"one overfull list opens as many lists as it needs", {30}, {9, 9, 9, 3}},
        {"the overflow opens the next list, whose own icons follow it", {10, 1}, {9, 2}},
        {"an overflow carries through full lists to the end", {12, 9, 9}, {9, 9, 9, 3}},
        {"empty lists go, also between overfull ones", {0, 3, 0, 12, 0}, {3, 9, 3}},
        {"nothing stays nothing", {}, {}},
    };
    for (const Case& c : cases) {
        auto f = Folder::make("F");
        Names lists;
        for (size_t i = 0; i < c.sizes.size(); ++i) lists.push_back(apps("l" + std::to_string(i) + ".", c.sizes[i]));
        fill(*f, lists);
        f->normalize();
        EXPECT_EQ(sizesOf(*f), c.expected) << c.what;
        EXPECT_EQ(flat(namesOf(*f)), flat(lists)) << c.what;
        f->detach();
    }
}

// Lists that already fit stay, and so does what is kept among them; kept lists given out of
// order, or past the last list, are put in order and at the end.
TEST_F(FolderNormalize, KeptListsOfListsThatFitEndInOrder) {
    struct Case {
        const char* what;
        std::vector<size_t> before;
        std::vector<size_t> expected; // the same kept lists' places after normalize, in their new order
        std::vector<size_t> order;    // which of them stands where
    };
    const Case cases[] = {
        {"in order, within the lists", {0, 1, 2}, {0, 1, 2}, {0, 1, 2}},
        {"out of order", {2, 0, 1}, {0, 1, 2}, {1, 2, 0}},
        {"past the last list", {0, 7}, {0, 2}, {0, 1}},
    };
    for (const Case& c : cases) {
        auto f = Folder::make("F");
        fill(*f, {apps("a", 3), apps("b", 2)});
        std::vector<Folder::KeptList> kept;
        for (size_t i = 0; i < c.before.size(); ++i) kept.push_back({c.before[i], ns::array({ns::str("k" + std::to_string(i))})});
        f->setKeptLists(std::move(kept));
        f->setKeptItems({{1, 0, ns::dictionary({})}});
        f->normalize();
        EXPECT_EQ(sizesOf(*f), (std::vector<size_t>{3, 2})) << c.what;
        ASSERT_EQ(f->keptLists().size(), c.before.size()) << c.what;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(f->keptLists()[i].before, c.expected[i]) << c.what << ", kept list " << i;
            const Id first = objc::cast<ns::Array>(f->keptLists()[i].items)->items().front();
            EXPECT_EQ(ns::text(first), "k" + std::to_string(c.order[i])) << c.what << ", kept list " << i;
        }
        ASSERT_EQ(f->keptItems().size(), 1u) << c.what;
        EXPECT_EQ(f->keptItems()[0].list, 1u) << c.what;
        f->detach();
    }
}

// On pages, widgets take their cells: one that does not fit moves on whole, with what follows.
TEST_F(FolderNormalize, WidgetsTakeTheirCellsOnPages) {
    auto root = RootFolder::make();
    std::vector<std::string> page = apps("a", 20);
    page.push_back("w16");
    page.push_back("b");
    fill(*root, {page, {"w8", "w16", "w4"}});
    root->normalize();
    EXPECT_EQ(namesOf(*root), (Names{apps("a", 20), {"w16", "b"}, {"w8", "w16"}, {"w4"}}));
    root->detach();
}

// Twenty thousand icons on one list end up on pages of 24, every one of them, in order.
TEST_F(FolderNormalize, AHugeListEndsUpOnFullPages) {
    auto root = RootFolder::make();
    std::vector<std::string> many = apps("x", 20000);
    fill(*root, {many, {"last"}});
    root->normalize();
    std::vector<size_t> sizes = sizesOf(*root);
    ASSERT_EQ(sizes.size(), 834u); // 833 full pages and the 8 left over, then "last" joins them
    EXPECT_EQ(sizes.back(), 9u);
    EXPECT_TRUE(std::all_of(sizes.begin(), sizes.end() - 1, [](size_t n) { return n == 24; }));
    many.push_back("last");
    EXPECT_EQ(flat(namesOf(*root)), many);
    root->detach();
}

// What the layout file holds of a folder is written again while its version is the one it was
// written at: every change moves the version, to one no folder had before; reading, and a
// normalize() with nothing to do, leave it.
TEST_F(FolderNormalize, EveryChangeMovesTheVersionAndNothingElseDoes) {
    Ref<Folder> f = Folder::make("Games");
    Ref<Folder> other = Folder::make("Other");
    std::set<uint64_t> seen{f->version(), other->version()};
    EXPECT_EQ(seen.size(), 2u);
    Ref<Icon> kept = springboard::icon("kept");
    using Change = std::function<void()>;
    const std::pair<const char*, Change> changes[] = {
        {"append", [&] { f->append(kept); }},
        {"normalize of a changed folder", [&] { f->normalize(); }},
        {"remove", [&] { f->remove(kept.get()); }},
        {"lists", [&] { fill(*f, {apps("a", 3), {"b"}}); }},
        {"name", [&] { objc::send<void>(f, "setDisplayName:", Id(ns::str("Work"))); }},
        {"kept items", [&] { f->setKeptItems({{0, 1, ns::dictionary({})}}); }},
        {"kept lists", [&] { f->setKeptLists({{0, ns::array({})}}); }},
        {"source", [&] { f->setSource(ns::dictionary({})); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        const uint64_t before = f->version();
        change();
        EXPECT_NE(f->version(), before);
        EXPECT_TRUE(seen.insert(f->version()).second);
    }
    f->normalize();
    const uint64_t normal = f->version();
    f->normalize();
    (void)f->icons();
    (void)f->find(kept.get());
    objc::send<Id>(f, "lists");
    EXPECT_EQ(f->version(), normal);

    auto root = RootFolder::make();
    fill(*root, {{"p"}});
    const std::pair<const char*, Change> rootChanges[] = {
        {"replaceContents", [&] { root->replaceContents({{springboard::icon("q")}}, {}); }},
        {"putAt the dock", [&] { root->putAt({root.get(), true, 0, 0}, springboard::icon("d")); }},
        {"remove from the dock", [&] { root->remove(root->dock().front().get()); }},
    };
    for (const auto& [what, change] : rootChanges) {
        SCOPED_TRACE(what);
        const uint64_t before = root->version();
        change();
        EXPECT_NE(root->version(), before);
    }
    f->detach();
    other->detach();
    root->detach();
}

} // namespace
} // namespace springboard
