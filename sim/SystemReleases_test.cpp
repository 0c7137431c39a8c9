/*
 * Checks the release table as a whole, then lookups in it. A numeric version comparison proves
 * that each entry is later than its neighbour, a set proves that no build repeats, and sample
 * strings show that find matches exact text only.
 */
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
        // A version that has run out of parts counts as 0 there, so "13" and "13.0" are equal and
        // neither is before the other. "13.2.3" against "13.3" is decided at the second part, 2 <
        // 3.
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
        // The comparison is strict, so a version listed twice in a row fails here too.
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

} // namespace
} // namespace sim
