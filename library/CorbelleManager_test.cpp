// The settings record as start-up binds it, each scenario in a fresh process named SpringBoard.
#include "LibraryFixture.h"

#include "CorbelleManager.h"
#include "Startup.h"
#include "foundation/Number.h"
#include "foundation/String.h"
#include "springboard/HomeScreen.h"

#include <thread>

using namespace corbelle;
using corbelle::testing::TempDevice;

namespace {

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
    IN_FRESH_PROCESS({
        TempDevice device;
        device.storePreference("corbelleLocalizedTitle", ns::str(" "));
        startHomeScreenAndLibrary();
        SCENARIO_CHECK_EQ(ns::text(CorbelleManager::sharedInstance()->getCorbelleLocalizedText()), std::string(" "));
    });
    IN_FRESH_PROCESS({
        TempDevice device;
        device.storePreference("corbelleLocalizedTitle", ns::integer(5)); // a wrong type keeps the default
        device.storePreference("showItemAfterOtherOnes", ns::str("no"));
        startHomeScreenAndLibrary();
        SCENARIO_CHECK_EQ(ns::text(CorbelleManager::sharedInstance()->getCorbelleLocalizedText()), std::string("Corbelle"));
        SCENARIO_CHECK(CorbelleManager::sharedInstance()->showItemAfterOtherOnes);
    });
}

TEST(SettingsRecord, FreshRecordHoldsFalseFalseNoneAndANoneTitleGivesNone) {
    registerCorbelleManagerClass();
    objc::Id made = objc::send<objc::Id>(objc::getClass("CorbelleManager"), "new");
    auto* record = dynamic_cast<CorbelleManager*>(made.get());
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->enabled);
    EXPECT_FALSE(record->showItemAfterOtherOnes);
    EXPECT_EQ(record->corbelleLocalizedTitle, nullptr);
    EXPECT_EQ(record->getCorbelleLocalizedText(), nullptr);
    EXPECT_EQ(objc::send<objc::Id>(made, "getCorbelleLocalizedText"), nullptr);
}

TEST(SettingsRecord, ConcurrentFirstCallsMakeExactlyOneRecord) {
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
