// The settings record as start-up binds it, each scenario in a fresh process named SpringBoard.
#include "LibraryFixture.h"

#include "CorbelleManager.h"
#include "Startup.h"
#include "rt/Bridge.h"
#include "foundation/Array.h"
#include "foundation/Number.h"
#include "foundation/String.h"
#include "springboard/HomeScreen.h"

#include <thread>
#include <vector>

using namespace corbelle;
using corbelle::testing::TempDevice;

namespace {

// A scenario stores its preferences before calling this, since it checks the bound record right
// afterwards.
void startHomeScreenAndLibrary() {
    springboard::HomeScreen::start();
    Startup::run();
}

TEST(SettingsRecord, StoredTitlesAndTheDefaultTitle) {
    IN_FRESH_PROCESS({
        TempDevice device;
        device.storePreference("corbelleLocalizedTitle", ns::str(""));
        startHomeScreenAndLibrary();
        SCENARIO_CHECK_EQ(std::string(rt::utf8(CorbelleManager::getCorbelleLocalizedText())), std::string("Corbelle"));
    });
    // A single blank has length 1, so it misses the length-0 rule and comes back untrimmed.
    IN_FRESH_PROCESS({
        TempDevice device;
        device.storePreference("corbelleLocalizedTitle", ns::str(" "));
        startHomeScreenAndLibrary();
        SCENARIO_CHECK_EQ(std::string(rt::utf8(CorbelleManager::getCorbelleLocalizedText())), std::string(" "));
    });
    // Even if the number itself reached the field, the getter would fail it on the NSString test
    // before asking for its length.
    IN_FRESH_PROCESS({
        TempDevice device;
        device.storePreference("corbelleLocalizedTitle", ns::integer(5)); // a wrong type keeps the default
        startHomeScreenAndLibrary();
        SCENARIO_CHECK_EQ(std::string(rt::utf8(CorbelleManager::getCorbelleLocalizedText())), std::string("Corbelle"));
    });
}

// Booleans stored as strings or numbers read by their boolValue, as the settings pane reads them;
// any other kind keeps the default.
TEST(SettingsRecord, WrongTypedBooleansReadAsThePlatformReadsThem) {
    struct Case {
        objc::Id stored;
        bool expected;
    };
    // The array has no boolValue and expects true because the bound default is true, though a
    // fresh record starts false. Only the rows expecting false therefore show that the stored
    // value replaced the default.
    const std::vector<Case> cases = {{ns::str("NO"), false}, {ns::str("no"), false}, {ns::str("0"), false},
                                     {ns::str(""), false},   {ns::str("YES"), true}, {ns::str("true"), true},
                                     {ns::str(" 2"), true},  {ns::integer(0), false}, {ns::array({}), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored->description());
        // The shared record is made once per process, so without a new process a case would meet
        // the record bound by the one before.
        IN_FRESH_PROCESS({
            TempDevice device;
            device.storePreference("showItemAfterOtherOnes", c.stored);
            startHomeScreenAndLibrary();
            SCENARIO_CHECK_EQ(CorbelleManager::showItemAfterOtherOnes(), c.expected);
        });
    }
}

TEST(SettingsRecord, FreshRecordHoldsFalseFalseNoneAndANoneTitleGivesNone) {
    // Must come before the class lookup below, because nothing else in this test has registered
    // the name yet.
    registerCorbelleManagerClass();
    rt::AutoreleasePool pool;
    rt::Id made = rt::send<rt::Id>(rt::getClass("CorbelleManager"), rt::sel("new"));
    // Stops here on none: the accessors would fall back to the library's own fields, and the
    // checks below could pass without a record.
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(CorbelleManager::enabled(made));
    EXPECT_FALSE(CorbelleManager::showItemAfterOtherOnes(made));
    EXPECT_EQ(CorbelleManager::corbelleLocalizedTitle(made), nullptr);
    EXPECT_EQ(CorbelleManager::getCorbelleLocalizedText(made), nullptr);
    // The same answer through the selector, which covers the method added to the class at run
    // time.
    EXPECT_EQ(rt::send<rt::Id>(made, rt::sel("getCorbelleLocalizedText")), nullptr);
    // Whatever kind the store puts into the field, the entry gets a string; each record has its own.
    CorbelleManager::corbelleLocalizedTitle(made) = rt::standin::owned(ns::integer(5));
    EXPECT_STREQ(rt::utf8(rt::send<rt::Id>(made, rt::sel("getCorbelleLocalizedText"))), "Corbelle");
    // The default argument reads the shared record, whose title must not change when another
    // record's does.
    EXPECT_EQ(CorbelleManager::corbelleLocalizedTitle(), nullptr);
    // The class adds no clean-up of its own for this field, so the title is released by hand while
    // the record still exists.
    rt::release(CorbelleManager::corbelleLocalizedTitle(made));
    rt::release(made);
}

TEST(SettingsRecord, ConcurrentFirstCallsMakeExactlyOneRecord) {
    // Creation can only be raced in a process where no earlier test has made the record.
    IN_FRESH_PROCESS({
        std::vector<std::thread> threads;
        std::vector<rt::Id> seen(8);
        for (size_t i = 0; i < seen.size(); ++i)
            threads.emplace_back([&seen, i] { seen[i] = CorbelleManager::sharedInstance(); });
        for (auto& t : threads) t.join();
        for (rt::Id r : seen) SCENARIO_CHECK(r == seen[0] && r != nullptr);
    });
}

} // namespace
