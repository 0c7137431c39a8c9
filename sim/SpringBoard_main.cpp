// The device's home screen. The home screen's classes are registered and its layout loaded
// before the loader injects libraries, so an injected library finds the host it extends; the
// control socket then drives it from the main run loop.
#include "ControlServer.h"
#include "DeviceProcess.h"
#include "InjectionReport.h"
#include "Log.h"
#include "SettingsLauncher.h"

#include "loader/Loader.h"
#include "springboard/HomeScreen.h"
#include "uikit/AlertDriver.h"
#include "uikit/Screen.h"

using nlohmann::json;
using sim::ControlServer;

int main() {
    sim::DeviceProcess process("SpringBoard");
    if (!process.onDevice()) return 2;
    auto& home = springboard::HomeScreen::start();
    if (!home.layoutProblem().empty()) sim::Log::line("layout: " + home.layoutProblem());
    loader::Loader::process().injectInto("SpringBoard", {"com.apple.springboard"});
    for (const auto& lib : loader::Loader::process().loaded()) sim::Log::line("injected " + lib.path);
    for (const auto& lib : loader::Loader::process().failed()) sim::Log::line("could not inject " + lib.path + ": " + lib.error);

    process.setStatusReport(&sim::InjectionReport::current);
    process.on("screen", [&home](const json&) {
        json screen = home.describe();
        screen["alerts"] = ui::Screen::describeAlerts(); // bottom to top, above the home screen
        return screen;
    });
    process.on("long-press", [&home](const json& r) { return home.longPress(ControlServer::stringArgument(r, "icon")); });
    process.on("open-settings", [&process](const json&) {
        return json{{"pid", sim::SettingsLauncher::launch(process.layout())}};
    });
    process.on("tap-menu", [&home](const json& r) { return home.tapMenu(ControlServer::stringArgument(r, "title")); });
    // A touch outside the open menu closes it without choosing (the device's screen sends it).
    process.on("dismiss-menu", [&home](const json&) {
        const bool open = home.menuIsOpen();
        home.dismissMenu();
        return json{{"dismissed", open}};
    });
    // Input to the top-most alert; the button's handler has run by the time the reply is sent.
    process.on("press", [](const json& r) {
        ui::AlertDriver::press(ControlServer::stringArgument(r, "title"));
        return json{{"pressed", ControlServer::stringArgument(r, "title")}};
    });
    process.on("type", [](const json& r) {
        ui::AlertDriver::type(ControlServer::stringArgument(r, "text"));
        return json{{"typed", ControlServer::stringArgument(r, "text")}};
    });
    return process.run();
}
