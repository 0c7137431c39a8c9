/*
 * Tests InputEvent::parse from both sides: a table of bodies that must be refused, each with a
 * fragment its message must contain, and one test of accepted bodies and the fields they fill.
 * Matching a fragment helps to show that the intended check refused the body, while leaving the
 * rest of the wording free to change.
 */
#include "InputEvent.h"

#include <gtest/gtest.h>

#include <string>

using screen::EventError;
using screen::InputEvent;

namespace {

struct Bad {
    std::string body;
    const char* reason; // a part of the error message
};

// Runs once per row of the table below, so each bad body passes or fails on its own.
class BadEvents : public testing::TestWithParam<Bad> {};

TEST_P(BadEvents, AreRefusedWithAClearReason) {
    try {
        InputEvent::parse(GetParam().body);
        // Reached only when parse returned. The body is cut to 80 characters because some rows are
        // thousands long.
        FAIL() << "accepted " << GetParam().body.substr(0, 80);
    } catch (const EventError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().reason), std::string::npos) << e.what();
    }
}

// Several rows sit just past one check. 4097 letters is one byte over the limit. 1e300 is finite,
// so the range refuses it and not the test for infinity. The byte \xff is not valid UTF-8, so it
// fails in the JSON parser. For move-icon, 1e9 is a float and fails on type, and "dock":false
// counts as naming a place, so it gets past the one-of-three test and fails on its value.
INSTANTIATE_TEST_SUITE_P(
    Bodies, BadEvents,
    testing::Values(Bad{"", "not valid JSON"}, Bad{"{\"kind\":", "not valid JSON"}, Bad{"[]", "JSON object"},
                    Bad{"{}", "needs a string \"kind\""}, Bad{"{\"kind\":7}", "needs a string \"kind\""},
                    Bad{"{\"kind\":\"explode\"}", "unknown event kind \"explode\""},
                    Bad{"{\"kind\":\"long-press\"}", "needs \"target\""},
                    Bad{"{\"kind\":\"long-press\",\"target\":\"\"}", "must not be empty"},
                    Bad{"{\"kind\":\"long-press\",\"target\":5}", "must be a string"},
                    Bad{"{\"kind\":\"tap-menu\",\"title\":\"x\",\"extra\":1}", "takes no \"extra\""},
                    Bad{"{\"kind\":\"home\",\"target\":\"x\"}", "takes no \"target\""},
                    Bad{"{\"kind\":\"type\",\"text\":\"" + std::string(4097, 'a') + "\"}", "longer than 4096 bytes"},
                    Bad{"{\"kind\":\"press\",\"title\":\"" + std::string(5000, 'b') + "\"}", "longer than 4096"},
                    Bad{"{\"kind\":\"swipe\",\"direction\":\"up\"}", "\"left\" or \"right\""},
                    Bad{"{\"kind\":\"settings-set\",\"key\":\"enabled\"}", "needs \"value\""},
                    Bad{"{\"kind\":\"settings-set\",\"key\":\"enabled\",\"value\":[1]}", "boolean, string or number"},
                    Bad{"{\"kind\":\"settings-scroll\",\"y\":\"70\"}", "number \"y\""},
                    Bad{"{\"kind\":\"settings-scroll\",\"y\":1e300}", "out of range"},
                    Bad{"{\"kind\":\"type\",\"text\":\"\xff\"}", "not valid JSON"},
                    Bad{"{\"kind\":\"edit-home-screen\",\"editing\":1}", "boolean \"editing\""},
                    Bad{"{\"kind\":\"move-icon\",\"target\":\"a\",\"index\":0}", "one of \"page\", \"dock\" or \"onto\""},
                    Bad{"{\"kind\":\"move-icon\",\"target\":\"a\",\"page\":0,\"dock\":true,\"index\":0}", "one of"},
                    Bad{"{\"kind\":\"move-icon\",\"target\":\"a\",\"page\":-1,\"index\":0}", "whole number"},
                    Bad{"{\"kind\":\"move-icon\",\"target\":\"a\",\"page\":0,\"index\":1e9}", "whole number"},
                    Bad{"{\"kind\":\"move-icon\",\"target\":\"a\",\"page\":0}", "\"index\" of move-icon"},
                    Bad{"{\"kind\":\"move-icon\",\"target\":\"a\",\"dock\":false,\"index\":0}", "true when given"},
                    Bad{"{\"kind\":\"move-icon\",\"target\":\"a\",\"onto\":\"b\",\"index\":0}", "takes no \"index\""}));

TEST(InputEvent, TakesEachKindWithItsMembers) {
    InputEvent e = InputEvent::parse(R"({"kind":"long-press","target":"com.apple.Maps"})");
    EXPECT_EQ(e.kind, InputEvent::Kind::LongPress);
    EXPECT_EQ(*e.target, "com.apple.Maps");

    // No target must stay distinguishable from an empty one, which the table above refuses.
    EXPECT_FALSE(InputEvent::parse(R"({"kind":"tap"})").target.has_value());
    EXPECT_EQ(InputEvent::parse(R"({"kind":"type","text":""})").text, "");
    // The longest text allowed, the counterpart of the 4097-byte row.
    EXPECT_EQ(InputEvent::parse("{\"kind\":\"type\",\"text\":\"" + std::string(4096, 'a') + "\"}").text.size(), 4096u);
    EXPECT_EQ(InputEvent::parse(R"({"kind":"swipe","direction":"left"})").step, 1);
    EXPECT_EQ(InputEvent::parse(R"({"kind":"swipe","direction":"right"})").step, -1);
    // A false value must arrive as a boolean false, not as null or a missing value.
    EXPECT_EQ(InputEvent::parse(R"({"kind":"settings-set","key":"enabled","value":false})").value, false);
    EXPECT_DOUBLE_EQ(InputEvent::parse(R"({"kind":"settings-scroll","y":-64.5})").y, -64.5);
    EXPECT_TRUE(InputEvent::parse(R"({"kind":"settings-back"})").forSettings());
    EXPECT_FALSE(InputEvent::parse(R"({"kind":"press","title":"Cancel"})").forSettings());
    EXPECT_TRUE(InputEvent::parse(R"({"kind":"edit-home-screen","editing":true})").editing);
    InputEvent move = InputEvent::parse(R"({"kind":"move-icon","target":"com.apple.Maps","page":1,"index":3})");
    // Comparing the whole object also shows that target stays out of drop. The parsed numbers are
    // unsigned and the expected ones signed, but the JSON library compares them by value.
    EXPECT_EQ(move.drop, (nlohmann::json{{"page", 1}, {"index", 3}}));
    EXPECT_EQ(InputEvent::parse(R"({"kind":"move-icon","target":"a","onto":"Utilities"})").drop, (nlohmann::json{{"onto", "Utilities"}}));
}

} // namespace
