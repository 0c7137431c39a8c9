/*
 * Exercises the parsing and refusal rules for packages: file lists, entries, Depends fields and
 * package names. The functions under test are static and work on plain values, so neither dpkg nor
 * a device is needed. Listing and entry checks are tested apart, which lets a refusal case build
 * its entry directly.
 */
#include "DevicePackages.h"

#include <gtest/gtest.h>

namespace sim {
namespace {

using Entry = DevicePackages::Entry;

TEST(DevicePackages, ReadsDpkgDebsFileList) {
    const std::string listing =
        "drwxr-xr-x root/root         0 2024-05-01 12:00 ./\n"
        "drwxr-xr-x root/root         0 2024-05-01 12:00 ./Library/Application Support/\n"
        "-rw-r--r-- root/root      1234 2024-05-01 12:00 ./Library/Application Support/A B.png\n"
        "lrwxrwxrwx root/root         0 2024-05-01 12:00 ./usr/lib/x.dylib -> ../../Library/x.dylib\n";
    const auto entries = DevicePackages::parseListing(listing);
    ASSERT_EQ(entries.size(), 4u);
    // The root "./" comes out as the empty path, which checkEntries skips.
    EXPECT_EQ(entries[0].path, "");
    EXPECT_EQ(entries[1].path, "Library/Application Support");
    EXPECT_EQ(entries[1].type, 'd');
    EXPECT_EQ(entries[2].path, "Library/Application Support/A B.png");
    EXPECT_EQ(entries[3].type, 'l');
    EXPECT_EQ(entries[3].path, "usr/lib/x.dylib");
    EXPECT_EQ(entries[3].target, "../../Library/x.dylib");
    // The word holds no space, so skipping the very first field already fails.
    EXPECT_THROW(DevicePackages::parseListing("garbage\n"), std::runtime_error);
}

TEST(DevicePackages, LetsOnlyThePlatformsLayoutOntoTheDevice) {
    struct Case {
        Entry entry;
        const char* refusal; // part of the reason; "" when the entry may go onto the device
    };
    // The expected reasons depend on the order of the checks: sbin is no accepted top folder, so
    // "sbin/launchd" is refused for its place, while "usr/bin/killall" gets as far as the device's
    // own files. The link "Library/x" to "../../../etc" leaves Library with its first ".." and the
    // root with its second.
    const Case cases[] = {
        {{'-', "Library/MobileSubstrate/DynamicLibraries/X.dylib", ""}, ""},
        {{'d', "Library/PreferenceBundles/X.bundle", ""}, ""},
        {{'-', "usr/lib/libx.dylib", ""}, ""},
        {{'l', "usr/lib/y.dylib", "libx.dylib"}, ""},
        {{'l', "Library/a/b", "../c"}, ""},
        {{'-', "tmp/x", ""}, "outside the platform's layout"},
        {{'-', "home/user/.bashrc", ""}, "outside the platform's layout"},
        {{'-', "Library/../../etc/passwd", ""}, "not a plain path"},
        {{'l', "Library/x", "/etc/passwd"}, "absolute path"},
        {{'l', "Library/x", "../../../etc"}, "outside the device"},
        {{'c', "Library/null", ""}, "not a plain file"},
        {{'h', "Library/x", ""}, "not a plain file"},
        {{'-', "sbin/launchd", ""}, "outside the platform's layout"},
        {{'-', "usr/bin/killall", ""}, "belongs to the device"},
        {{'-', "var/lib/dpkg/status", ""}, "belongs to the device"},
        {{'-', "System/Library/CoreServices/SystemVersion.plist", ""}, "belongs to the device"},
    };
    for (const auto& c : cases) {
        const std::string why = DevicePackages::checkEntries({c.entry});
        // The empty refusal needs a branch of its own, since find("") succeeds in any string and
        // the other check would pass for a refused entry too.
        if (*c.refusal == '\0') {
            EXPECT_EQ(why, "") << c.entry.path;
        } else {
            EXPECT_NE(why.find(c.refusal), std::string::npos) << c.entry.path << ": " << why;
        }
    }
}

TEST(DevicePackages, ReadsDependsAndPackageNames) {
    const auto d = DevicePackages::parseDepends("mobilesubstrate (>= 0.9.5000), a | b:any (<< 2), c (> 1)");
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0][0].name, "mobilesubstrate");
    EXPECT_EQ(d[0][0].relation, ">=");
    EXPECT_EQ(d[0][0].version, "0.9.5000");
    ASSERT_EQ(d[1].size(), 2u);
    EXPECT_EQ(d[1][1].name, "b");
    EXPECT_EQ(d[1][1].relation, "<<");
    EXPECT_EQ(d[2][0].relation, ">=") << "the old '>' means '>='";
    EXPECT_TRUE(DevicePackages::parseDepends("").empty());
    // In order: no version, an unknown relation, no closing parenthesis, and a first alternative
    // without a name.
    for (const char* bad : {"a (>= )", "a (~ 1)", "a (>= 1", " | b"})
        EXPECT_THROW(DevicePackages::parseDepends(bad), std::runtime_error) << bad;

    for (const char* good : {"com.velmaro.corbelle", "mobilesubstrate", "g++", "0ad"})
        EXPECT_TRUE(DevicePackages::validName(good)) << good;
    // "a" is one character short, and a leading "-" would make the name look like an option to
    // dpkg.
    for (const char* bad : {"", "a", "--force-all", "Com.Velmaro", "a b", "a/b", "-x"})
        EXPECT_FALSE(DevicePackages::validName(bad)) << bad;
}

} // namespace
} // namespace sim
