// The settings record as start-up binds it, each scenario in a fresh process named SpringBoard.
#include "LibraryFixture.h"

#include "CorbelleManager.h"
#include "Startup.h"
#include "foundation/Array.h"
#include "foundation/Number.h"
#include "foundation/String.h"
#include "springboard/HomeScreen.h"

#include <thread>
#include <vector>

using namespace corbelle;
using corbelle::testing::TempDevice;

namespace {

// Preferences have to be stored before this call, because start-up is what binds them to the
// record's fields.
void startHomeScreenAndLibrary() {
    springboard::HomeScreen::start();
    Startup::run();
}

TEST(SettingsRecord, StoredTitlesAndTheDefaultTitle) {
    IN_FRESH_PROCESS({
        TempDevice device;
        device.storePreference("corbelleLocalizedTitle", ns::str(""));
        startHomeScreenAndLibrary();
        SCENARIO_CHECK_EQ(ns::text(CorbelleManager::sharedInstance()->getCorbelleLocalizedText()), std::string("Corbelle"));
    });
    // Blanks are not trimmed: one space differs from the empty string, so it comes back as stored
    // instead of as the default.
    IN_FRESH_PROCESS({
        TempDevice device;
        device.storePreference("corbelleLocalizedTitle", ns::str(" "));
        startHomeScreenAndLibrary();
        SCENARIO_CHECK_EQ(ns::text(CorbelleManager::sharedInstance()->getCorbelleLocalizedText()), std::string(" "));
    });
    IN_FRESH_PROCESS({
        TempDevice device;
        device.storePreference("corbelleLocalizedTitle", ns::integer(5)); // a wrong type keeps the default
        startHomeScreenAndLibrary();
        SCENARIO_CHECK_EQ(ns::text(CorbelleManager::sharedInstance()->getCorbelleLocalizedText()), std::string("Corbelle"));
    });
}

// Booleans stored as strings or numbers read by their boolValue, as the settings pane reads them;
// any other kind keeps the default.
TEST(SettingsRecord, WrongTypedBooleansReadAsThePlatformReadsThem) {
    struct Case {
        objc::Id stored;
        bool expected;
    };
    // The empty array has no boolean reading, so its expected true is the default applied at
    // start-up, not the false that a fresh record holds.
    const std::vector<Case> cases = {{ns::str("NO"), false}, {ns::str("no"), false}, {ns::str("0"), false},
                                     {ns::str(""), false},   {ns::str("YES"), true}, {ns::str("true"), true},
                                     {ns::str(" 2"), true},  {ns::integer(0), false}, {ns::array({}), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored->description());
        // sharedInstance keeps one record per process, so without a new process a value bound for
        // one case would still be there for the next.
        IN_FRESH_PROCESS({
            TempDevice device;
            device.storePreference("showItemAfterOtherOnes", c.stored);
            startHomeScreenAndLibrary();
            SCENARIO_CHECK_EQ(CorbelleManager::sharedInstance()->showItemAfterOtherOnes, c.expected);
        });
    }
}

TEST(SettingsRecord, FreshRecordHoldsFalseFalseNoneAndANoneTitleGivesNone) {
    // sharedInstance registers the class itself; this test bypasses it to get an unbound record,
    // so it must register before looking the class up.
    registerCorbelleManagerClass();
    objc::Id made = objc::send<objc::Id>(objc::getClass("CorbelleManager"), "new");
    auto* record = dynamic_cast<CorbelleManager*>(made.get());
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->enabled);
    EXPECT_FALSE(record->showItemAfterOtherOnes);
    EXPECT_EQ(record->corbelleLocalizedTitle, nullptr);
    // A none title skips the kind check and does not equal the empty string, so the getter hands
    // back the field itself.
    EXPECT_EQ(record->getCorbelleLocalizedText(), nullptr);
    // Sent by name, the call goes through the method registered with the runtime instead of the
    // C++ member.
    EXPECT_EQ(objc::send<objc::Id>(made, "getCorbelleLocalizedText"), nullptr);
    // Whatever kind the store puts into the field, the entry gets a string.
    record->corbelleLocalizedTitle = ns::integer(5);
    EXPECT_TRUE(ns::equals(record->getCorbelleLocalizedText(), "Corbelle"));
}

TEST(SettingsRecord, ConcurrentFirstCallsMakeExactlyOneRecord) {
    // The once flag must still be unused for the threads to compete over creation. The vector is
    // sized up front and each thread writes its own slot, so no lock is needed, and the joins come
    // before the reads.
    IN_FRESH_PROCESS({
        std::vector<std::thread> threads;
        std::vector<CorbelleManager*> seen(8);
        for (size_t i = 0; i < seen.size(); ++i)
            threads.emplace_back([&seen, i] { seen[i] = CorbelleManager::sharedInstance(); });
        for (auto& t : threads) t.join();
        for (CorbelleManager* r : seen) SCENARIO_CHECK(r == seen[0] && r != nullptr);
    });
}

} // namespace
