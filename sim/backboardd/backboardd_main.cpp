// The device's backboardd: the display and input server, which the home screen depends on.
// Its life matters: launchd restarts SpringBoard with it. It draws the device's screen for a
// browser (sim/screen), which ends and comes back with it.
#include "sim/control/ControlProtocol.h"
#include "sim/process/DeviceProcess.h"
#include "sim/process/InjectionReport.h"
#include "screen/AssetDir.h"
#include "sim/screen/ScreenConfig.h"
#include "sim/screen/ScreenService.h"

#include "loader/Loader.h"

#include <malloc.h>

#include <cstdlib>

int main() {
    // The screen's threads share one heap, so that what one of them freed serves the next request
    // of any other, and memory stays what the largest state needs.
    ::mallopt(M_ARENA_MAX, 1);
    sim::DeviceProcess process(sim::ControlProtocol::Process::backboardd);
    if (!process.onDevice()) return 2;
    loader::Loader::process().injectInto("backboardd", {"com.apple.backboardd"});
    process.setStatusReport(&sim::InjectionReport::current);
    const char* assets = std::getenv(screen::ScreenConfig::assetsVariable);
    screen::ScreenService display(process.layout(), assets && assets[0] == '/' ? assets : SCREEN_ASSET_DIR);
    // The page's input from a terminal too (simdevice tap, swipe, home, open).
    process.on(sim::ControlProtocol::Command::event, [&display](const nlohmann::json& r) { return display.input(r); });
    display.start();
    const int status = process.run();
    display.stop();
    return status;
}
