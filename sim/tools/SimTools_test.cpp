// Tables for the parsing that guards the device's files and commands.
#include "DefaultsTool.h"
#include "sim/device/MessageText.h"
#include "sim/device/PidFile.h"

#include "foundation/Data.h"
#include "foundation/Date.h"
#include "foundation/Number.h"
#include "foundation/String.h"
#include "foundation/testing/TemporaryDeviceRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace sim {
namespace {

// Each text is written to the same file and read back. A positive number, with or without a line
// break after it, is a pid; signs, blanks, other characters and numbers too large for a pid read
// as 0.
TEST(PidFile, ReadsOnlyOneWellFormedPid) {
    const ns::test::TemporaryDeviceRoot dir("pidfile-test", ns::test::TemporaryDeviceRoot::ProcessRoot::Leave);
    const std::string path = dir.root() + "/test.pid";
    const std::pair<const char*, pid_t> cases[] = {
        {"1234\n", 1234}, {"1234", 1234}, {"", 0},         {"\n", 0},          {"-5\n", 0},      {"0\n", 0},
        {"12ab\n", 0},    {"1 2\n", 0},   {"99999999999\n", 0}, {"0x10\n", 0}, {"  7\n", 0},
    };
    for (const auto& [text, expected] : cases) {
        std::ofstream(path) << text;
        EXPECT_EQ(PidFile::read(path), expected) << '"' << text << '"';
    }
    // A hundred digits must not be read as a pid made of the first few.
    std::ofstream(path) << std::string(100, '1');
    EXPECT_EQ(PidFile::read(path), 0);
    ASSERT_TRUE(PidFile::write(path, 4321));
    EXPECT_EQ(PidFile::read(path), 4321);
    // A file that is gone reads as 0, the same as one without a valid pid.
    PidFile::remove(path);
    EXPECT_EQ(PidFile::read(path), 0);
}

TEST(DefaultsTool, ParsesTypedValuesStrictly) {
    auto asBool = [](const char* t) { return objc::cast<ns::Number>(DefaultsTool::parseValue("-bool", t)); };
    for (const char* t : {"true", "YES", "1", "Yes"}) EXPECT_TRUE(asBool(t)->boolValue()) << t;
    for (const char* t : {"false", "no", "0", "NO"}) EXPECT_FALSE(asBool(t)->boolValue()) << t;
    // The value has to stay a boolean and not become the number 1, because toJson chooses the JSON
    // type by the number's kind.
    EXPECT_TRUE(asBool("true")->isBool());
    for (const char* t : {"", "maybe", "2", "truex"}) EXPECT_THROW(DefaultsTool::parseValue("-bool", t), std::invalid_argument) << t;

    auto asInt = [](const char* t) { return objc::cast<ns::Number>(DefaultsTool::parseValue("-int", t))->integerValue(); };
    EXPECT_EQ(asInt("42"), 42);
    EXPECT_EQ(asInt("-3"), -3);
    EXPECT_EQ(asInt("9223372036854775807"), INT64_MAX);
    // The last text is INT64_MAX plus one, just past the largest value accepted above. "0x10" and
    // "1e3" fail because parsing stops at the letter.
    for (const char* t : {"", "12x", " 1", "+2", "0x10", "1e3", "9223372036854775808"})
        EXPECT_THROW(DefaultsTool::parseValue("-int", t), std::invalid_argument) << t;

    // Empty text is a valid string, though -int, -float and -bool refuse it.
    EXPECT_EQ(ns::text(DefaultsTool::parseValue("-string", "")), "");

    auto asReal = [](const char* t) { return objc::cast<ns::Number>(DefaultsTool::parseValue("-float", t))->doubleValue(); };
    EXPECT_EQ(asReal("1"), 1.0);
    EXPECT_EQ(asReal("-0.25"), -0.25);
    EXPECT_EQ(asReal("1e3"), 1000.0);
    // strtod alone would take " 1", "nan" and "inf"; "1e999" overflows a double.
    for (const char* t : {"", "1.5x", " 1", "nan", "inf", "1e999"})
        EXPECT_THROW(DefaultsTool::parseValue("-float", t), std::invalid_argument) << t;

    // Dates as the tool prints them or in ISO 8601, in any offset; only days that exist.
    auto asDate = [](const char* t) { return objc::cast<ns::Date>(DefaultsTool::parseValue("-date", t))->description(); };
    // The offset is behind UTC, so 90 minutes are added, and the result crosses the leap day into
    // March.
    EXPECT_EQ(asDate("2024-02-29 23:30:00 -0130"), "2024-03-01 01:00:00 +0000");
    // One second before 1970: the day count is -1 and the total is -86400 + 86399 = -1.
    EXPECT_EQ(asDate("1969-12-31T23:59:59Z"), "1969-12-31 23:59:59 +0000");
    EXPECT_EQ(asDate("2001-01-01"), "2001-01-01 00:00:00 +0000");
    // In turn: no leap year, no month 13, no hour 24, no seconds, unpadded fields, an offset
    // without minutes, and no date at all.
    for (const char* t : {"", "2023-02-29", "2027-13-01", "2027-01-03 24:00:00 +0000", "2027-01-03 13:05", "2027-1-3",
                          "2027-01-03 13:05:00 +01", "yesterday"})
        EXPECT_THROW(DefaultsTool::parseValue("-date", t), std::invalid_argument) << t;

    // The length is given because the first byte is zero and would end a C string. Digits may mix
    // upper and lower case.
    EXPECT_EQ(objc::cast<ns::Data>(DefaultsTool::parseValue("-data", "00fF"))->bytes(), std::string("\x00\xff", 2));
    EXPECT_EQ(objc::cast<ns::Data>(DefaultsTool::parseValue("-data", ""))->length(), 0u);
    for (const char* t : {"0", "0g", "0x00", "00 11"}) EXPECT_THROW(DefaultsTool::parseValue("-data", t), std::invalid_argument) << t;
}

// A bare value is a property list in the old text form when it opens one, and a string otherwise;
// one that opens a list and does not parse is refused, so nothing half-meant is written.
TEST(DefaultsTool, ReadsABareValueThatOpensAListAsAPropertyList) {
    // Unquoted words such as 1, YES and NO come back as strings, not numbers or booleans. Blanks
    // around the list and a trailing comma are accepted, and the expected keys are in sorted order
    // because the JSON object sorts them.
    const std::pair<const char*, const char*> read[] = {
        {"(a, b)", R"(["a","b"])"},
        {" ( \"x y\", (1, YES), ) ", R"(["x y",["1","YES"]])"},
        {"{ showLabels = NO; names = (Work); }", R"({"names":["Work"],"showLabels":"NO"})"},
        {"()", "[]"},
        {"Folders", R"("Folders")"},
        {"a, b", R"("a, b")"},
        {"<br>", R"("<br>")"},
        {"", R"("")"},
    };
    for (const auto& [text, json] : read)
        EXPECT_EQ(DefaultsTool::toJson(DefaultsTool::parseUntypedValue(text)).dump(), json) << text;
    // Blanks between bytes are allowed in this form, unlike in the text of -data.
    EXPECT_EQ(objc::cast<ns::Data>(DefaultsTool::parseUntypedValue("<0fbd 77>"))->bytes(), std::string("\x0f\xbd\x77", 3));
    // An array left open, an entry without its semicolon, a bracket too many, and data with an odd
    // number of digits.
    for (const char* text : {"(a, b", "{ a = b }", "(a))", "<abc>"})
        EXPECT_THROW(DefaultsTool::parseUntypedValue(text), std::invalid_argument) << text;
}

// What an argument holds never splits a message or reaches the terminal as a control; text that
// needs no escape is shown as it is.
TEST(MessageText, QuotesAndEscapesEverythingThatIsNotPlainText) {
    // The pairs hold std::string, as one text contains a zero byte. A real U+FFFD stays as it is
    // while malformed bytes are shown in hex, so the two can be told apart.
    const std::pair<std::string, std::string> quoted[] = {
        {"plain", "\"plain\""},
        {"two\nlines\r\t", "\"two\\nlines\\r\\t\""},
        {"say \"hi\" \\", "\"say \\\"hi\\\" \\\\\""},
        {"\x1b[2J\x7f", "\"\\x1B[2J\\x7F\""},
        {"\xc2\x9b", "\"\\xC2\\x9B\""},                       // a C1 control (CSI)
        {"caf\xc3\xa9 \xef\xbf\xbd", "\"caf\xc3\xa9 \xef\xbf\xbd\""}, // é and a real U+FFFD stay
        {"\xff\xc3", "\"\\xFF\\xC3\""},                       // malformed bytes
        {std::string("a\0b", 3), "\"a\\x00b\""},
    };
    for (const auto& [text, expected] : quoted) EXPECT_EQ(MessageText::quoted(text), expected) << text;
    // An inner line break is escaped and the trailing ones are dropped. Quotation marks stay as
    // they are, because messages already hold text that went through quoted.
    EXPECT_EQ(MessageText::oneLine("first\nsecond \"as is\"\n\n"), "first\\nsecond \"as is\"");
    // The result is the index of the first malformed argument, counted from 0, even though a later
    // one is malformed too. With none it is npos, which DefaultsTool::run tests for.
    EXPECT_EQ(MessageText::firstMalformed({"ok", "caf\xc3\xa9", "bad\xff", "\xfe"}), 2u);
    EXPECT_EQ(MessageText::firstMalformed({"ok"}), std::string::npos);
}

} // namespace
} // namespace sim
