// The device's home screen. The home screen's classes are registered and its layout loaded
// before the loader injects libraries, so an injected library finds the host it extends; the
// control socket then drives it from the main run loop.
#include "ControlProtocol.h"
#include "ControlServer.h"
#include "HomeScreenReport.h"
#include "DeviceProcess.h"
#include "InjectionReport.h"
#include "Log.h"
#include "SettingsLauncher.h"

#include "loader/Loader.h"
#include "springboard/HomeScreen.h"
#include "uikit/AlertDriver.h"

using nlohmann::json;
using sim::ControlServer;
using Argument = sim::ControlProtocol::Argument;
using Command = sim::ControlProtocol::Command;
using Result = sim::ControlProtocol::Result;

int main() {
    sim::DeviceProcess process(sim::ControlProtocol::Process::springBoard);
    if (!process.onDevice()) return 2;
    auto& home = springboard::HomeScreen::start();
    if (!home.layoutProblem().empty()) sim::Log::line("layout: " + home.layoutProblem());
    loader::Loader::process().injectInto("SpringBoard", {"com.apple.springboard"});
    for (const auto& lib : loader::Loader::process().loaded()) sim::Log::line("injected " + lib.path);
    for (const auto& lib : loader::Loader::process().failed()) sim::Log::line("could not inject " + lib.path + ": " + lib.error);

    process.setStatusReport(&sim::InjectionReport::current);
    sim::HomeScreenReport report(home);
    process.reportChanges([&report] { return report.update(); });
    process.on(Command::screen, [&report](const json& r) { return report.describe(r); });
    // Input may move icons (the library's folder actions run from a pressed button): the report
    // looks at the layout again after it.
    const auto input = [&process, &report](const char* command, sim::ControlServer::Handler handler) {
        process.on(command, [&report, handler = std::move(handler)](const json& r) {
            report.touch();
            return handler(r);
        });
    };
    input(Command::longPress, [&home](const json& r) {
        return home.longPress(ControlServer::stringArgument(r, Argument::target));
    });
    input(Command::openSettings, [&process](const json&) {
        return json{{Result::pid, sim::SettingsLauncher::launch(process.layout())}};
    });
    input(Command::tapMenu, [&home](const json& r) { return home.tapMenu(ControlServer::stringArgument(r, Argument::title)); });
    // A touch outside the open menu closes it without choosing (the device's screen sends it).
    input(Command::dismissMenu, [&home](const json&) {
        const bool open = home.menuIsOpen();
        home.dismissMenu();
        return json{{Result::dismissed, open}};
    });
    // Input to the top-most alert; the button's handler has run by the time the reply is sent.
    input(Command::press, [](const json& r) {
        const std::string title = ControlServer::stringArgument(r, Argument::title);
        ui::AlertDriver::press(title);
        return json{{Result::pressed, title}};
    });
    input(Command::type, [](const json& r) {
        const std::string text = ControlServer::stringArgument(r, Argument::text);
        ui::AlertDriver::type(text);
        return json{{Result::typed, text}};
    });
    return process.run();
}
