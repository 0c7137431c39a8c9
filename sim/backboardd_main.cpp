// The device's backboardd: the display and input server, which the home screen depends on.
// It draws nothing here; its life is what matters: launchd restarts SpringBoard with it.
#include "DeviceProcess.h"
#include "InjectionReport.h"

#include "loader/Loader.h"

int main() {
    sim::DeviceProcess process("backboardd");
    if (!process.onDevice()) return 2;
    loader::Loader::process().injectInto("backboardd", {"com.apple.backboardd"});
    process.setStatusReport(&sim::InjectionReport::current);
    return process.run();
}
