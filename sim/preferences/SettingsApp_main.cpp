// The device's Settings app. Libraries whose filter names the app are injected first; settings
// bundles are loaded when their entry is opened. The control socket drives the panes.
#include "sim/process/DeviceProcess.h"
#include "sim/process/InjectionReport.h"
#include "sim/device/Log.h"
#include "SettingsApp.h"
#include "SettingsHost.h"

#include "loader/Loader.h"

int main() {
    sim::DeviceProcess process("Preferences");
    if (!process.onDevice()) return 2;
    loader::Loader::process().injectInto("Preferences", {"com.apple.Preferences"});
    for (const auto& lib : loader::Loader::process().loaded()) sim::Log::line("injected " + lib.path);
    process.setStatusReport(&sim::InjectionReport::current);
    sim::SettingsHost host;
    sim::SettingsApp::serve(process, host);
    return process.run();
}
