// The device's home screen. The home screen's classes are registered and its layout loaded
// before the loader injects libraries, so an injected library finds the host it extends; the
// control socket then drives it from the main run loop.
//
// Started in safe mode (after a crash, see Launchd), it injects nothing and shows the safe-mode
// alert, whose "Respring" restarts the home screen as a respring does: by ending backboardd.
#include "sim/control/ControlProtocol.h"
#include "sim/control/ControlServer.h"
#include "sim/screenjson/ScreenJson.h"
#include "sim/device/CrashHandler.h"
#include "HomeScreenReport.h"
#include "sim/process/DeviceProcess.h"
#include "sim/device/DeviceProcesses.h"
#include "sim/process/InjectionReport.h"
#include "sim/process/HostedCode.h"
#include "sim/launchd/Launchd.h"
#include "sim/device/Log.h"
#include "SafeModeAlert.h"
#include "SettingsLauncher.h"

#include "cfprefs/DomainWatcher.h"
#include "loader/Loader.h"
#include "springboard/HomeScreen.h"
#include "uikit/AlertDriver.h"
#include "uikit/Screen.h"


#include <malloc.h>

#include <csignal>
#include <exception>
#include <cstdlib>
#include <stdexcept>
#include <string>

using nlohmann::json;
using sim::ControlServer;
using Argument = sim::ControlProtocol::Argument;
using Command = sim::ControlProtocol::Command;
using Result = sim::ControlProtocol::Result;

namespace {

bool startedInSafeMode() {
    const char* flag = std::getenv(sim::Launchd::safeModeVariable);
    return flag && std::string(flag) == "1";
}

void injectExtensions(bool safeMode) {
    if (safeMode) {
        sim::Log::line("safe mode: no extensions are loaded");
        return;
    }
    loader::Loader::process().injectInto("SpringBoard", {"com.apple.springboard"});
    for (const auto& lib : loader::Loader::process().loaded()) sim::Log::line("injected " + lib.path);
    for (const auto& lib : loader::Loader::process().failed()) sim::Log::line("could not inject " + lib.path + ": " + lib.error);
}

// Input runs whatever an injected library put in the host's way: only the home screen's own
// refusals leave as a command's error besides the platform's (see HostedCode.h).
template <class F> json asTheHostRunsIt(F&& run) {
    return sim::runAsTheAppRunsIt<springboard::HomeScreenError>(std::forward<F>(run));
}

// The place a `move-icon` request names; std::invalid_argument when it names none or several.
springboard::HomeScreen::Drop dropOf(const json& request) {
    using Drop = springboard::HomeScreen::Drop;
    const auto index = [&](const char* name) -> size_t {
        auto it = request.find(name);
        if (it == request.end() || !it->is_number_unsigned() || it->get<uint64_t>() > 100000)
            throw std::invalid_argument(std::string("the request needs a whole number \"") + name + "\" from 0");
        return it->get<size_t>();
    };
    const bool onto = request.contains(Argument::onto), dock = request.contains(Argument::dock),
               page = request.contains(Argument::page);
    if (int{onto} + int{dock} + int{page} != 1) throw std::invalid_argument("a move names one of \"page\", \"dock\" or \"onto\"");
    Drop drop;
    if (onto) {
        drop.kind = Drop::Kind::Onto;
        const json& o = request[Argument::onto];
        if (!o.is_string() || o.get<std::string>().empty()) throw std::invalid_argument("\"onto\" names an icon");
        drop.onto = o.get<std::string>();
        return drop;
    }
    if (dock && request[Argument::dock] != true) throw std::invalid_argument("\"dock\" is true when given");
    drop.kind = dock ? Drop::Kind::Dock : Drop::Kind::Page;
    if (page) drop.page = index(Argument::page);
    drop.index = index(Argument::index);
    return drop;
}

} // namespace

int main() {
    // The home screen's heap holds its layout for as long as it runs, and reading a large layout
    // frees what parsing the file took just before the model is built from it: pages handed back
    // to the system there would only be faulted in again one by one, so the heap keeps them.
    ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
    ::mallopt(M_TOP_PAD, 16 << 20);
    sim::DeviceProcess process(sim::ControlProtocol::Process::springBoard);
    if (!process.onDevice()) return 2;
    sim::CrashHandler::install(process.name());
    const bool safeMode = startedInSafeMode();
    auto& home = springboard::HomeScreen::start();
    if (!home.layoutProblem().empty()) sim::Log::line("layout: " + home.layoutProblem());
    injectExtensions(safeMode);

    process.setStatusReport([safeMode] {
        nlohmann::json report = sim::InjectionReport::current();
        report[Result::safeMode] = safeMode;
        return report;
    });
    if (safeMode) {
        const sim::DeviceLayout layout = process.layout();
        sim::SafeModeAlert::show([layout] {
            if (sim::DeviceProcesses(layout).signal(sim::ControlProtocol::Process::backboardd, SIGTERM) == 0)
                sim::Log::line("cannot respring: backboardd is not running");
        });
    }
    sim::HomeScreenReport report(home);
    process.reportChanges([&report] { return report.update(); });
    process.onText(Command::screen, [&report](const json& r) { return report.describe(r); });
    process.onText(Command::screenAlerts, [](const json&) { return sim::HomeScreenReport::alertsText(); });
    // The appearance and the status bar's overrides are files other processes write: the home
    // screen looks again when either changes, so the screen follows without asking.
    for (const auto& [dir, file] : {std::pair{process.layout().preferencesDir(), std::string(".GlobalPreferences.plist")},
                                    std::pair{process.layout().path("/var/mobile/Library/SpringBoard"), std::string("StatusBarOverrides.plist")}})
        cfprefs::DomainWatcher::shared().watch(dir, file, [&report] { report.touch(); });
    // Input that may move icons: a chosen menu row (a shortcut's activation), a pressed button
    // (the library's folder actions) or typed text; the report looks at the layout again after
    // it. Opening or closing a menu and starting the Settings app move nothing, so a long-press
    // on a home screen of 100,000 folders does not walk them all; what those commands queue on the
    // main run loop is still looked at after it ran.
    const auto input = [&process, &report](const char* command, sim::ControlServer::Handler handler) {
        process.on(command, [&report, handler = std::move(handler)](const json& r) {
            report.touch();
            return handler(r);
        });
    };
    process.on(Command::longPress, [&home](const json& r) {
        const std::string target = ControlServer::stringArgument(r, Argument::target);
        return asTheHostRunsIt([&] { return sim::ScreenJson::menu(home.longPress(target)); });
    });
    process.on(Command::openSettings, [&process](const json&) {
        return json{{Result::pid, sim::SettingsLauncher::launch(process.layout())}};
    });
    input(Command::tapMenu, [&home](const json& r) {
        const std::string title = ControlServer::stringArgument(r, Argument::title);
        return asTheHostRunsIt([&] { return sim::ScreenJson::choice(home.tapMenu(title)); });
    });
    // A touch outside the open menu closes it without choosing (the device's screen sends it).
    process.on(Command::dismissMenu, [&home](const json&) {
        return asTheHostRunsIt([&] {
            const bool open = home.menuIsOpen();
            home.dismissMenu();
            return json{{Result::dismissed, open}};
        });
    });
    // Jiggle mode and the drags in it; a drop moves icons and saves the layout, as the home
    // screen's own rearranging does.
    process.on(Command::editHomeScreen, [&home](const json& r) {
        const auto on = r.find(Argument::editing);
        if (on == r.end() || !on->is_boolean()) throw std::invalid_argument("the request needs a boolean \"editing\"");
        home.setEditing(on->get<bool>());
        return json{{Result::editing, home.isEditing()}};
    });
    input(Command::moveIcon, [&home](const json& r) {
        home.moveIcon(ControlServer::stringArgument(r, Argument::target), dropOf(r));
        return json{{Result::moved, true}};
    });
    // Input to the top-most alert; the button's handler has run by the time the reply is sent.
    input(Command::press, [](const json& r) {
        const std::string title = ControlServer::stringArgument(r, Argument::title);
        return asTheHostRunsIt([&] {
            ui::AlertDriver::press(title);
            return json{{Result::pressed, title}};
        });
    });
    input(Command::type, [](const json& r) {
        const std::string text = ControlServer::stringArgument(r, Argument::text);
        return asTheHostRunsIt([&] {
            ui::AlertDriver::type(text);
            return json{{Result::typed, text}};
        });
    });
    return process.run();
}
