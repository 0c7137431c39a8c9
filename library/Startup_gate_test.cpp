// The library acts only in the process named exactly "SpringBoard". This binary is named
// "springboard": it differs only in letter case.
#include "LibraryFixture.h"

#include "Startup.h"
#include "springboard/HomeScreen.h"

using namespace corbelle;

TEST(ProcessGate, AnyOtherProcessNameLeavesTheLibraryInert) {
    IN_FRESH_PROCESS({
        corbelle::testing::TempDevice device;
        springboard::HomeScreen::start();
        objc::Imp before = objc::Runtime::findMethod(objc::getClass("SBIconView"),
                                                     objc::sel("applicationShortcutItems"))->imp.load();
        Startup::run();
        SCENARIO_CHECK(!Startup::state().preferences);
        SCENARIO_CHECK(!Startup::state().replacementsInstalled);
        SCENARIO_CHECK(objc::getClass("CorbelleManager") == nullptr); // the record is never created
        SCENARIO_CHECK(objc::Runtime::findMethod(objc::getClass("SBIconView"), objc::sel("applicationShortcutItems"))
                           ->imp.load() == before);
    });
}
