/*
 * Checks that the two writers of ScreenJson agree, that a layout survives being written and read
 * back, and that malformed input reads as empty. Alert texts are compared after parsing, since
 * their members stand in another order, while icon lists are compared as text.
 */
#include "ScreenJson.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;
using sim::ScreenJson;
using springboard::IconSnapshot;

TEST(ScreenJson, TextThatIsNoUtf8IsMendedSoEveryAnswerSerialises) {
    ui::AlertSnapshot a;
    a.title = "\u05EA\u05D9\u05E7 📁";
    // None of these three bytes can begin or continue a character here, so each becomes its own
    // U+FFFD.
    a.message = "bad \xff\xc0\xaf end";
    a.buttons = {{std::nullopt, 2}, {"Cancel", 1}};
    // The first two bytes of a three-byte character whose last byte is missing: they count as two
    // bad bytes and give two U+FFFD.
    a.textFields = {{"\xe2\x82", std::nullopt, 4, 1}};
    a.anchor = ui::CGRectMake(1, 2, 3, 4);
    // The dump matters as much as the values: it would throw if any unmended text were left in the
    // document.
    const json j = json::parse(ScreenJson::alerts({a}).dump());
    EXPECT_EQ(j[0]["title"], "\u05EA\u05D9\u05E7 📁");
    EXPECT_EQ(j[0]["message"], "bad \uFFFD\uFFFD\uFFFD end");
    EXPECT_EQ(j[0]["buttons"], json::parse(R"([{"title":null,"style":"destructive"},{"title":"Cancel","style":"cancel"}])"));
    EXPECT_EQ(j[0]["textFields"][0]["text"], "\uFFFD\uFFFD");
    EXPECT_EQ(j[0]["textFields"][0]["placeholder"], nullptr);
    EXPECT_EQ(j[0]["anchor"], json::parse("[1.0,2.0,3.0,4.0]"));
    EXPECT_EQ(j[0]["style"], "alert");

    // The text written straight from the snapshots says the same, control characters and all.
    ui::AlertSnapshot sheet;
    sheet.actionSheet = true;
    sheet.title = "tab\tquote\" back\\ bell\x07 \xff";
    sheet.buttons = {{"Folder 1", 0}, {"\u2796 Remove from folder", 0}, {"Cancel", 1}};
    sheet.windowLevel = 2001;
    // No alert, one and two, so that the empty array and the comma between alerts are both
    // covered.
    for (const std::vector<ui::AlertSnapshot>& shown : {std::vector<ui::AlertSnapshot>{}, {a}, {sheet, a}})
        EXPECT_EQ(json::parse(ScreenJson::alertsText(shown)), ScreenJson::alerts(shown)) << ScreenJson::alertsText(shown);
}

TEST(ScreenJson, ALayoutReadsBackAsItWasWritten) {
    springboard::HomeScreenSnapshot home;
    IconSnapshot widget;
    widget.kind = IconSnapshot::Kind::widget;
    widget.identifier = "w.clock";
    widget.gridSize = "medium";
    widget.stack = true;
    home.systemVersion = "14.4.1";
    // The folder's second page is empty, to show that empty pages are kept and not dropped on the
    // way.
    home.pages = {{widget, IconSnapshot::app("a.one", "One")}, {IconSnapshot::folder("Tools", {{IconSnapshot::app("t.a", "A")}, {}})}};
    home.dock = {IconSnapshot::app("d.phone", "Phone")};
    const json j = ScreenJson::home(home);
    EXPECT_EQ(j["menu"], nullptr);
    EXPECT_EQ(j["pages"][0][0]["stack"], true);
    EXPECT_FALSE(j["pages"][0][1].contains("stack"));
    const springboard::HomeScreenSnapshot back = ScreenJson::layoutFrom(j);
    EXPECT_EQ(back.systemVersion, home.systemVersion);
    EXPECT_EQ(back.pages, home.pages);
    EXPECT_EQ(back.dock, home.dock);

    // A page written as text is the document's text, byte for byte; text that is no UTF-8 is
    // mended rather than refused.
    IconSnapshot plain = widget;
    // A widget without the stack flag takes the other ending in appendIcon; the one with it is on
    // the first page.
    plain.stack = false;
    home.pages.push_back({plain, IconSnapshot::app("q.\"quoted\"", "tab\tback\\ \u05EA")});
    for (const IconSnapshot::List& page : home.pages) {
        std::string text;
        ScreenJson::appendList(text, page);
        EXPECT_EQ(text, ScreenJson::list(page).dump());
    }
    std::string mended;
    ScreenJson::appendList(mended, {IconSnapshot::app("bad\xff", "ok")});
    EXPECT_EQ(json::parse(mended)[0]["bundleId"], "bad\uFFFD");
}

TEST(ScreenJson, AnswersOfAnotherShapeReadAsEmpty) {
    // Null, a bare string, members of the wrong type, and a page holding a number and an object
    // whose kind is a number. The last still yields one icon, so the loop checks that its names
    // are empty instead of expecting no icons.
    for (const json& bad : {json(), json("pages"), json{{"pages", "not a list"}, {"dock", 3}},
                            json{{"pages", json::array({json::array({7, json{{"kind", 1}}})})}}}) {
        const springboard::HomeScreenSnapshot s = ScreenJson::layoutFrom(bad);
        EXPECT_TRUE(s.dock.empty()) << bad;
        for (const auto& page : s.pages)
            for (const IconSnapshot& i : page) EXPECT_TRUE(i.bundleId.empty() && i.displayName.empty()) << bad;
    }
}

} // namespace
