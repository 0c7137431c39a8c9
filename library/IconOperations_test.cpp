// The home-screen operations' arithmetic that needs no host.
#include "IconOperations.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

using namespace corbelle;

namespace {

TEST(PageNumbers, OnlyExistingPagesAndOneMoreReachTheHostAndTheAppStaysOnItsPage) {
    // Three pages of 24; page 2 full unless said otherwise.
    struct Case {
        std::optional<int64_t> page;
        uint64_t iconsOnPage;
        bool modern;
        std::optional<PagePlace> expected;
    };
    const std::vector<Case> cases = {
        {1, 5, true, PagePlace{0, 0}},
        {2, 24, true, PagePlace{0, 1}},   // a full page: the first place, the host moves its last icon on
        {2, 24, false, PagePlace{23, 1}}, // below 14.0 the last place, not past it
        {3, 7, false, PagePlace{7, 2}},   // after the page's icons
        {4, 0, false, PagePlace{0, 3}},   // one past the last: a new last page
        {4, 0, true, PagePlace{0, 3}},
        {5, 0, true, std::nullopt},
        {0, 0, true, std::nullopt},
        {-1, 0, false, std::nullopt},
        {INT64_MAX, 0, true, std::nullopt},
        {INT64_MIN, 0, false, std::nullopt},
        {std::nullopt, 0, true, std::nullopt},
    };
    auto placeFor = [](const Case& c) -> std::optional<PagePlace> {
        PagePlace place{-1, -1};
        if (!c.page || !pagePlaceFor(*c.page, 3, c.iconsOnPage, 24, c.modern, place)) return std::nullopt;
        return place;
    };
    for (const Case& c : cases)
        EXPECT_EQ(placeFor(c), c.expected)
            << (c.page ? std::to_string(*c.page) : "none") << (c.modern ? " modern" : " 13.x");
}

} // namespace
