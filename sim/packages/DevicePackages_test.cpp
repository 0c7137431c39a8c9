/*
 * Checks the two text-only parts of package reading, the judgement of archive entries and the
 * parsing of dependency fields and names, by calling static functions, so no device directory or
 * dpkg run is needed. Refusals are matched by a fragment of their reason, so rewording a message
 * in checkEntries can fail these tests.
 */
#include "DevicePackages.h"

#include <gtest/gtest.h>

namespace sim {
namespace {

using Entry = DevicePackages::Entry;

TEST(DevicePackages, LetsOnlyThePlatformsLayoutOntoTheDevice) {
    auto entry = [](char type, const char* path, const char* target) {
        Entry e;
        e.type = type;
        e.path = path;
        e.target = target;
        return e;
    };
    struct Case {
        Entry entry;
        const char* refusal; // part of the reason; "" when the entry may go onto the device
    };
    // Link targets are judged from the link's own directory: "../c" in Library/a gives Library/c,
    // while "../../../etc" in Library reaches the root after one step and then climbs out.
    const Case cases[] = {
        {entry('-', "Library/MobileSubstrate/DynamicLibraries/X.dylib", ""), ""},
        {entry('d', "Library/PreferenceBundles/X.bundle", ""), ""},
        {entry('-', "usr/lib/libx.dylib", ""), ""},
        {entry('l', "usr/lib/y.dylib", "libx.dylib"), ""},
        {entry('l', "Library/a/b", "../c"), ""},
        {entry('-', "tmp/x", ""), "outside the platform's layout"},
        {entry('-', "home/user/.bashrc", ""), "outside the platform's layout"},
        {entry('-', "Library/../../etc/passwd", ""), "not a plain path"},
        {entry('d', "Library/..", ""), "not a plain path"},
        {entry('l', "Library/x", "/etc/passwd"), "absolute path"},
        {entry('l', "Library/x", "../../../etc"), "outside the device"},
        {entry('c', "Library/null", ""), "not a plain file"},
        {entry('h', "Library/x", ""), "not a plain file"},
        {entry('-', "sbin/launchd", ""), "outside the platform's layout"},
        {entry('-', "usr/bin/killall", ""), "belongs to the device"},
        {entry('-', "var/lib/dpkg/status", ""), "belongs to the device"},
        {entry('-', "System/Library/CoreServices/SystemVersion.plist", ""), "belongs to the device"},
    };
    for (const auto& c : cases) {
        // Each entry is passed alone, so the reason returned can only be about that one.
        const std::string why = DevicePackages::checkEntries({c.entry});
        // An empty fragment needs its own exact comparison, because find("") succeeds on every
        // string and would let a wrongly refused entry pass.
        if (*c.refusal == '\0') {
            EXPECT_EQ(why, "") << c.entry.path;
        } else {
            EXPECT_NE(why.find(c.refusal), std::string::npos) << c.entry.path << ": " << why;
        }
    }
}

TEST(DevicePackages, ReadsDependsAndPackageNames) {
    const auto d = DevicePackages::parseDepends("mobilesubstrate (>= 0.9.5000), a | b:any (<< 2), c (> 1)");
    // ASSERT rather than EXPECT, since the indexing below would run out of bounds on a shorter
    // result.
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0][0].name, "mobilesubstrate");
    EXPECT_EQ(d[0][0].relation, ">=");
    EXPECT_EQ(d[0][0].version, "0.9.5000");
    ASSERT_EQ(d[1].size(), 2u);
    // The ":any" qualifier is dropped from the name.
    EXPECT_EQ(d[1][1].name, "b");
    EXPECT_EQ(d[1][1].relation, "<<");
    EXPECT_EQ(d[2][0].relation, ">=") << "the old '>' means '>='";
    EXPECT_TRUE(DevicePackages::parseDepends("").empty());
    // In turn: no version, an unknown relation, an unclosed parenthesis, and an alternative
    // without a name.
    for (const char* bad : {"a (>= )", "a (~ 1)", "a (>= 1", " | b"})
        EXPECT_THROW(DevicePackages::parseDepends(bad), std::runtime_error) << bad;

    for (const char* good : {"com.velmaro.corbelle", "mobilesubstrate", "g++", "0ad"})
        EXPECT_TRUE(DevicePackages::validName(good)) << good;
    // A leading "-" matters because a command line would take such a name for an option.
    for (const char* bad : {"", "a", "--force-all", "Com.Velmaro", "a b", "a/b", "-x"})
        EXPECT_FALSE(DevicePackages::validName(bad)) << bad;
}

} // namespace
} // namespace sim
