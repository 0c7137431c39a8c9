/*
 * Checks the walker against one fixed description with a widget, a two-page folder on a page and a
 * folder in the dock. One test covers look-ups by app and by folder name; the other pins the
 * complete order and the tags of each item.
 */
#include "LayoutWalker.h"

#include <gtest/gtest.h>

namespace springboard::test {
namespace {

using nlohmann::json;

json app(const std::string& id) { return {{"kind", "app"}, {"bundleId", id}, {"displayName", id}}; }
// The pages argument is an array of arrays, one inner array per folder page.
json folder(const std::string& name, json pages) { return {{"kind", "folder"}, {"displayName", name}, {"pages", std::move(pages)}}; }

// Two pages (the second with a folder of two pages), a widget, and a dock that holds a folder too.
const json description = {
    {"pages", json::array({json::array({json{{"kind", "widget"}, {"identifier", "w.clock"}}, app("a.one")}),
                           json::array({folder("Tools", json::array({json::array({app("t.a")}), json::array({app("t.b")})})),
                                        app("a.two")})})},
    {"dock", json::array({app("d.phone"), folder("Docked", json::array({json::array({app("d.inner")})}))})},
};

// The widget has an identifier but no bundleId and is not of kind app, so it yields the same empty
// place as an absent app.
TEST(LayoutWalker, FindsEveryAppWhereItStands) {
    struct Case {
        const char* bundleId;
        const char* place;
    } cases[] = {
        {"a.one", "page 1"},         {"a.two", "page 2"},   {"t.b", "folder Tools"}, {"d.phone", "dock"},
        {"d.inner", "folder Docked"}, {"w.clock", ""},       {"absent", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(LayoutWalker::where(description, c.bundleId), c.place) << c.bundleId;
    EXPECT_EQ(LayoutWalker::appsIn(description, "Tools"), (std::vector<std::string>{"t.a", "t.b"}));
    EXPECT_EQ(LayoutWalker::appsIn(description, "Missing"), std::vector<std::string>{});
    EXPECT_EQ(LayoutWalker::appsIn(description, ""), std::vector<std::string>{}) << "the pages are not a folder";
}

// Each item becomes label@page, plus /folder when inside one. The widget has neither bundleId nor
// displayName, hence the literal "widget"; t.b lies on the folder's second page yet reads
// t.b@2/Tools, because the number is the home-screen page.
TEST(LayoutWalker, ItemsComeInOrderWithTheirPageAndFolder) {
    std::vector<std::string> seen;
    for (const LayoutWalker::Item& item : LayoutWalker::items(description))
        seen.push_back(item.icon.value("bundleId", item.icon.value("displayName", "widget")) + "@" +
                       std::to_string(item.page) + (item.folder.empty() ? "" : "/" + item.folder));
    EXPECT_EQ(seen, (std::vector<std::string>{"widget@1", "a.one@1", "Tools@2", "t.a@2/Tools", "t.b@2/Tools", "a.two@2",
                                              "d.phone@0", "Docked@0", "d.inner@0/Docked"}));
    // A null description and a pages value that is no array both give an empty list instead of
    // throwing.
    EXPECT_TRUE(LayoutWalker::items(json()).empty());
    EXPECT_TRUE(LayoutWalker::items(json{{"pages", "not a list"}}).empty());
}

} // namespace
} // namespace springboard::test
