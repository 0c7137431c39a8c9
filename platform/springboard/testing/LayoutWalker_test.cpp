/*
 * Checks the walker against a small hand-built layout that mixes loose apps, a widget, a folder
 * with two pages and a folder in the dock. One test asks for single places and folder contents,
 * the other compares the whole flattened order.
 */
#include "LayoutWalker.h"

#include <gtest/gtest.h>

namespace springboard::test {
namespace {

IconSnapshot app(const std::string& id) { return IconSnapshot::app(id, id); }
IconSnapshot folder(const std::string& name, std::vector<IconSnapshot::List> pages) { return IconSnapshot::folder(name, std::move(pages)); }
IconSnapshot widget(const std::string& id) {
    IconSnapshot w;
    w.kind = IconSnapshot::Kind::widget;
    w.identifier = id;
    return w;
}

// Two pages (the second with a folder of two pages), a widget, and a dock that holds a folder too.
HomeScreenSnapshot layout() {
    HomeScreenSnapshot h;
    h.pages = {{widget("w.clock"), app("a.one")},
               {folder("Tools", {{app("t.a")}, {app("t.b")}}), app("a.two")}};
    h.dock = {app("d.phone"), folder("Docked", {{app("d.inner")}})};
    return h;
}

TEST(LayoutWalker, FindsEveryAppWhereItStands) {
    // w.clock stands on page 1 yet expects an empty place, because where() matches apps only;
    // absent expects the same for an identifier found nowhere.
    struct Case {
        const char* bundleId;
        const char* place;
    } cases[] = {
        {"a.one", "page 1"},         {"a.two", "page 2"},   {"t.b", "folder Tools"}, {"d.phone", "dock"},
        {"d.inner", "folder Docked"}, {"w.clock", ""},       {"absent", ""},
    };
    const HomeScreenSnapshot home = layout();
    for (const Case& c : cases) EXPECT_EQ(LayoutWalker::where(home, c.bundleId), c.place) << c.bundleId;
    EXPECT_EQ(LayoutWalker::appsIn(home, "Tools"), (std::vector<std::string>{"t.a", "t.b"}));
    EXPECT_EQ(LayoutWalker::appsIn(home, "Missing"), std::vector<std::string>{});
    EXPECT_EQ(LayoutWalker::appsIn(home, ""), std::vector<std::string>{}) << "the pages are not a folder";
}

TEST(LayoutWalker, ItemsComeInOrderWithTheirPageAndFolder) {
    std::vector<std::string> seen;
    // Each item becomes label@page, plus /folder when inside one. t.a sits on the first page of
    // Tools but reads t.a@2/Tools, since 2 is the home-screen page. The items are copies, so they
    // outlive the temporary layout.
    for (const LayoutWalker::Item& item : LayoutWalker::items(layout()))
        seen.push_back((item.icon.kind == IconSnapshot::Kind::widget ? std::string("widget")
                        : item.icon.kind == IconSnapshot::Kind::app  ? item.icon.bundleId
                                                                     : item.icon.displayName) +
                       "@" + std::to_string(item.page) + (item.folder.empty() ? "" : "/" + item.folder));
    EXPECT_EQ(seen, (std::vector<std::string>{"widget@1", "a.one@1", "Tools@2", "t.a@2/Tools", "t.b@2/Tools", "a.two@2",
                                              "d.phone@0", "Docked@0", "d.inner@0/Docked"}));
    // With no pages and an empty dock, neither walk adds an item.
    EXPECT_TRUE(LayoutWalker::items(HomeScreenSnapshot{}).empty());
}

} // namespace
} // namespace springboard::test
