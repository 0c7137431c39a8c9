// NSSet/NSMutableSet: members are told apart by -hash and -isEqual:, as on the platform.
#include "foundation/Set.h"

#include "foundation/Array.h"
#include "foundation/Dictionary.h"
#include "foundation/Number.h"
#include "foundation/String.h"

#include <gtest/gtest.h>

using namespace ns;

TEST(Set, EqualObjectsAreOneMemberWhateverTheirIdentity) {
    struct Case {
        const char* what;
        Id first, second;
        size_t members;
    };
    const Case cases[] = {
        {"equal strings", str("Work"), str("Work"), 1},
        {"strings differing in case", str("Work"), str("work"), 2},
        {"an integer and an equal real", integer(1), real(1.0), 1},
        {"equal arrays", array({str("a"), integer(2)}), array({str("a"), integer(2)}), 1},
        {"arrays of one count, other members (their hashes collide)", array({str("a")}), array({str("b")}), 2},
        {"equal dictionaries", dictionary({{"k", str("v")}}), dictionary({{"k", str("v")}}), 1},
        {"two objects of identity", objc::make<objc::Object>(), objc::make<objc::Object>(), 2},
    };
    // The second add of an equal object changes nothing, so count tells whether the pair was
    // merged. Removal also goes by equality: with one member, removing c.second takes out c.first,
    // the object actually stored. With two, c.first has to stay behind.
    for (const Case& c : cases) {
        auto s = mutableSet();
        s->add(c.first);
        s->add(c.second);
        EXPECT_EQ(s->count(), c.members) << c.what;
        EXPECT_TRUE(s->containsObject(c.second)) << c.what;
        s->remove(c.second);
        EXPECT_EQ(s->count(), c.members - 1) << c.what;
        EXPECT_EQ(s->containsObject(c.first), c.members == 2) << c.what;
    }
}

TEST(Set, NoneIsNeverAMember) {
    auto s = mutableSet();
    s->remove(nullptr);
    EXPECT_EQ(s->count(), 0u);
    EXPECT_FALSE(s->containsObject(nullptr));
    // The same question asked by message name, of a set that is still empty, has to give false
    // too.
    EXPECT_FALSE(objc::send<bool>(s, "containsObject:", Id(str("x"))));
}

// Many removals between additions: the members, and only they, stay, in the order added.
TEST(Set, MembersSurviveManyRemovals) {
    // Of the 10000 strings, the 3334 multiples of three from 0 to 9999 stay. Slots are compacted
    // when they exceed twice the members plus 16, which first happens at the 5009th removal: 4991
    // members remain and 10000 > 9998. The other 1657 removals leave holes that allObjects must
    // skip, and the later additions go behind them.
    auto s = mutableSet();
    for (int i = 0; i < 10000; ++i) s->add(str(std::to_string(i)));
    for (int i = 0; i < 10000; ++i)
        if (i % 3) s->remove(str(std::to_string(i)));
    for (int i = 10000; i < 10100; ++i) s->add(str(std::to_string(i)));
    ASSERT_EQ(s->count(), 3334u + 100u);
    std::vector<Id> all = s->allObjects();
    ASSERT_EQ(all.size(), s->count());
    // "0" is first; "1" and "2" were removed, so "3" follows it.
    EXPECT_EQ(text(all[1]), "3");
    EXPECT_EQ(text(all.back()), "10099");
    for (int i = 0; i < 10100; ++i)
        EXPECT_EQ(s->containsObject(str(std::to_string(i))), i >= 10000 || i % 3 == 0) << i;
    EXPECT_EQ(objc::cast<Array>(objc::send<Id>(s, "allObjects"))->count(), s->count());
}
