#include "SystemReleases.h"


#include <gtest/gtest.h>

#include <set>
#include <string>

namespace sim {
namespace {

// Versions compared numerically, part by part ("13.10" would come after "13.9").
bool before(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        long x = 0, y = 0;
        while (i < a.size() && a[i] != '.') x = x * 10 + (a[i++] - '0');
        while (j < b.size() && b[j] != '.') y = y * 10 + (b[j++] - '0');
        if (x != y) return x < y;
        ++i, ++j;
    }
    return false;
}

TEST(SystemReleases, AreTheRealReleasesInOrderEachWithItsOwnBuild) {
    const auto& all = SystemReleases::all();
    std::set<std::string> builds;
    for (size_t k = 0; k < all.size(); ++k) {
        EXPECT_TRUE(builds.insert(all[k].build).second) << all[k].build << " appears twice";
        if (k > 0) {
            EXPECT_TRUE(before(all[k - 1].version, all[k].version)) << all[k - 1].version << " before " << all[k].version;
        }
    }
    EXPECT_EQ(SystemReleases::range(), "12.0 to 14.8.1");
    for (const char* v : {"12.4", "13.0", "13.2.3", "13.3", "13.7", "14.0", "14.4.1", "14.8.1"})
        EXPECT_NE(SystemReleases::find(v), nullptr) << v;
    // Strings that are no release, though some read as one.
    for (const char* v : {"", "14", "14.4.0", "14.9", "15.0", "11.4", "13.2.1", "14.4.1 ", "14.x", "../1"})
        EXPECT_EQ(SystemReleases::find(v), nullptr) << v;
    EXPECT_STREQ(SystemReleases::find("14.4.1")->build, "18D61");
    EXPECT_STREQ(SystemReleases::find("13.7")->build, "17H35");
}

// Each model runs the releases made for it, no other.
TEST(SystemReleases, EachModelRunsOnlyTheReleasesMadeForIt) {
    struct Case {
        const char* model;
        const char* version;
        bool ran;
    };
    const Case cases[] = {
        {"iphone-8", "12.0", true},     {"iphone-8", "12.1.2", true},   {"iphone-8", "12.3.1", true},
        {"iphone-8", "12.3.2", false},  {"iphone-8", "12.4.1", true},   {"iphone-8", "12.4.2", false},
        {"iphone-8", "12.5.7", false},  {"iphone-8", "13.0", true},     {"iphone-8", "14.0", true},
        {"iphone-8", "14.2.1", false},  {"iphone-8", "14.8.1", true},   {"iphone-12", "14.0.1", false},
        {"iphone-12", "14.1", true},    {"iphone-12", "14.2.1", true},  {"iphone-12", "13.7", false},
        {"iphone-12", "12.0", false},   {"iphone-12", "14.4.1", true},  {"ipad", "13.7", false},
        {"ipad", "12.1.2", false},      {"ipad", "14.0", true},         {"ipad", "14.2.1", false},
        {"ipad", "14.8.1", true},       {"iphone-8", "14.9", false},    {"ipod", "14.4.1", false},
    };
    for (const Case& c : cases) EXPECT_EQ(SystemReleases::ranOn(c.version, c.model), c.ran) << c.model << " " << c.version;

    const auto phone12 = SystemReleases::forModel("iphone-12");
    ASSERT_FALSE(phone12.empty());
    EXPECT_STREQ(phone12.front().version, "14.1");
    EXPECT_STREQ(phone12.back().version, "14.8.1");
    EXPECT_EQ(SystemReleases::forModel("iphone-8").size() + 18, SystemReleases::all().size())
        << "the iPhone 8 misses 12.3.2, 12.4.2 to 12.5.7 (sixteen) and 14.2.1";
    EXPECT_EQ(SystemReleases::rangeFor("iphone-12"), "14.1 to 14.8.1");
    EXPECT_EQ(SystemReleases::rangeFor("iphone-8"), "12.0 to 14.8.1, less 12.3.2, 12.4.2 to 12.5.7 and 14.2.1");
    EXPECT_EQ(SystemReleases::rangeFor("ipad"), "14.0 to 14.8.1, less 14.2.1");
}

} // namespace
} // namespace sim
