// Tables for the parsing that guards the device's files and commands.
#include "DefaultsTool.h"
#include "MessageText.h"
#include "PidFile.h"

#include "foundation/Number.h"
#include "foundation/String.h"
#include "foundation/testing/TemporaryDeviceRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace sim {
namespace {

TEST(PidFile, ReadsOnlyOneWellFormedPid) {
    const ns::test::TemporaryDeviceRoot dir("pidfile-test", ns::test::TemporaryDeviceRoot::ProcessRoot::Leave);
    const std::string path = dir.root() + "/test.pid";
    // The result is 0 for all but a positive decimal number with at most a newline after it. To
    // kill(), 0 and negative numbers mean process groups, so "-5" must not come back as -5;
    // 99999999999 does not fit a 32-bit pid_t and must not be cut down to another pid.
    const std::pair<const char*, pid_t> cases[] = {
        {"1234\n", 1234}, {"1234", 1234}, {"", 0},         {"\n", 0},          {"-5\n", 0},      {"0\n", 0},
        {"12ab\n", 0},    {"1 2\n", 0},   {"99999999999\n", 0}, {"0x10\n", 0}, {"  7\n", 0},
    };
    for (const auto& [text, expected] : cases) {
        // The temporary stream closes at the end of the statement, so the text is written before
        // read opens the file; each case truncates the one before.
        std::ofstream(path) << text;
        EXPECT_EQ(PidFile::read(path), expected) << '"' << text << '"';
    }
    // A hundred digits overflow any built-in integer type and must be refused, not read in part as
    // a shorter number.
    std::ofstream(path) << std::string(100, '1');
    EXPECT_EQ(PidFile::read(path), 0);
    ASSERT_TRUE(PidFile::write(path, 4321));
    EXPECT_EQ(PidFile::read(path), 4321);
    // A missing file reads as 0, just as a malformed one does.
    PidFile::remove(path);
    EXPECT_EQ(PidFile::read(path), 0);
}

TEST(DefaultsTool, ParsesTypedValuesStrictly) {
    auto asBool = [](const char* t) { return objc::cast<ns::Number>(DefaultsTool::parseValue("-bool", t)); };
    for (const char* t : {"true", "YES", "1", "Yes"}) EXPECT_TRUE(asBool(t)->boolValue()) << t;
    for (const char* t : {"false", "no", "0", "NO"}) EXPECT_FALSE(asBool(t)->boolValue()) << t;
    EXPECT_TRUE(asBool("true")->isBool());
    for (const char* t : {"", "maybe", "2", "truex"}) EXPECT_THROW(DefaultsTool::parseValue("-bool", t), std::invalid_argument) << t;

    auto asInt = [](const char* t) { return objc::cast<ns::Number>(DefaultsTool::parseValue("-int", t))->integerValue(); };
    EXPECT_EQ(asInt("42"), 42);
    EXPECT_EQ(asInt("-3"), -3);
    EXPECT_EQ(asInt("9223372036854775807"), INT64_MAX);
    // The last value is INT64_MAX plus one, which must throw and not clamp. A bare strtoll would
    // accept " 1" and "+2" and read 12 from "12x".
    for (const char* t : {"", "12x", " 1", "+2", "0x10", "1e3", "9223372036854775808"})
        EXPECT_THROW(DefaultsTool::parseValue("-int", t), std::invalid_argument) << t;

    // Empty text is a valid string, though -bool and -int refuse it.
    EXPECT_EQ(ns::text(DefaultsTool::parseValue("-string", "")), "");
    EXPECT_THROW(DefaultsTool::parseValue("-float", "1"), std::invalid_argument);
}

// What an argument holds never splits a message or reaches the terminal as a control; text that
// needs no escape is shown as it is.
TEST(MessageText, QuotesAndEscapesEverythingThatIsNotPlainText) {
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
    EXPECT_EQ(MessageText::oneLine("first\nsecond \"as is\"\n\n"), "first\\nsecond \"as is\"");
    // Items 2 and 3 are both malformed and the lower index wins; item 1 holds a complete two-byte
    // character and passes.
    EXPECT_EQ(MessageText::firstMalformed({"ok", "caf\xc3\xa9", "bad\xff", "\xfe"}), 2u);
    EXPECT_EQ(MessageText::firstMalformed({"ok"}), std::string::npos);
}

} // namespace
} // namespace sim
