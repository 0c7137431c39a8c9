#include "SimDeviceCommand.h"

#include "ControlProtocol.h"
#include "MessageText.h"
#include "SimDevice.h"
#include "screen/ScreenConfig.h"

#include "foundation/Utf8.h"

#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>

namespace fs = std::filesystem;
using nlohmann::json;

namespace sim {

namespace {

// A malformed command line: one line on standard error, exit status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

const char* const usageText =
    "usage: simdevice [--device DIR] <command> [arguments]\n"
    "commands:\n"
    "  create [--system-version V] [--locale L] [--model iphone-8|iphone-12|ipad] [--debug-client] [--debug-server]\n"
    "  boot [--port P] [--host H] | shutdown | respring | status\n"
    "  screen | long-press <icon> | tap-menu <title> | press <title> | type <text>\n"
    "  defaults read|write|delete <domain> [<key> [-bool B | -string S | -int N]]\n"
    "  settings open [<entry label>] [<row label>...] | settings show | settings set <key> <value>\n"
    "  settings scroll <y> | settings tap <title> | settings back\n"
    "  log [<process>] | heap <process>\n"
    "The device is DIR, else $SIMDEVICE_DEVICE, else $XDG_DATA_HOME/simdevice/default.\n";

// Commands a device process answers over its control socket, each word of the command line in
// turn given as a string under the argument's name. A name may have two words ("settings show").
struct Forwarded {
    const char* name;
    const char* process;
    const char* command;
    std::vector<const char*> arguments;
    const char* synopsis; // the arguments as the usage line shows them
};
const std::vector<Forwarded>& forwardedCommands() {
    using P = ControlProtocol::Process;
    using C = ControlProtocol::Command;
    using A = ControlProtocol::Argument;
    static const std::vector<Forwarded> all = {
        {"screen", P::springBoard, C::screen, {}, ""},
        {"long-press", P::springBoard, C::longPress, {A::target}, " <icon>"},
        {"tap-menu", P::springBoard, C::tapMenu, {A::title}, " <title>"},
        {"press", P::springBoard, C::press, {A::title}, " <title>"},
        {"type", P::springBoard, C::type, {A::text}, " <text>"},
        {"settings show", P::settings, C::settingsShow, {}, ""},
        {"settings set", P::settings, C::settingsSet, {A::key, A::value}, " <key> <value>"},
        {"settings scroll", P::settings, C::settingsScroll, {A::y}, " <y>"},
        {"settings tap", P::settings, C::settingsTap, {A::title}, " <title>"},
        {"settings back", P::settings, C::settingsBack, {}, ""},
    };
    return all;
}

std::string defaultDevicePath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return std::string(xdg) + "/simdevice/default";
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/')
        throw std::runtime_error("no default device: neither XDG_DATA_HOME nor HOME is set; use --device DIR");
    return std::string(home) + "/.local/share/simdevice/default";
}

std::string quoted(const std::string& text) { return MessageText::quoted(text); }

std::string absolute(const std::string& path) {
    // Every message and report names the device: it must be text.
    if (!ns::Utf8::isValid(path)) throw std::runtime_error("the device's path is not valid UTF-8");
    std::error_code ec;
    fs::path p = fs::absolute(path, ec);
    if (ec) throw std::runtime_error("invalid device path " + quoted(path));
    p = fs::weakly_canonical(p, ec);
    if (ec) throw std::runtime_error("invalid device path " + quoted(path) + ": " + ec.message());
    std::string s = p.string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

void printJson(const json& j) { std::cout << j.dump(2, ' ', false, json::error_handler_t::replace) << "\n"; }

void noArgs(const std::string& command, const std::vector<std::string>& args) {
    if (!args.empty()) throw UsageError(command + " takes no arguments (got " + quoted(args[0]) + ")");
}

DeviceOptions createOptions(const std::vector<std::string>& args) {
    DeviceOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const std::string& flag) -> std::string {
            if (a.rfind(flag + "=", 0) == 0) return a.substr(flag.size() + 1);
            if (i + 1 >= args.size()) throw UsageError(flag + " needs a value");
            return args[++i];
        };
        if (a == "--system-version" || a.rfind("--system-version=", 0) == 0) o.systemVersion = value("--system-version");
        else if (a == "--locale" || a.rfind("--locale=", 0) == 0) o.locale = value("--locale");
        else if (a == "--model" || a.rfind("--model=", 0) == 0) o.model = value("--model");
        else if (a == "--debug-client") o.debugClient = true;
        else if (a == "--debug-server") o.debugServer = true;
        else throw UsageError("create: unknown option " + quoted(a));
    }
    return o;
}

int create(SimDevice& device, const std::vector<std::string>& args) {
    const DeviceOptions o = createOptions(args);
    device.create(o);
    std::cout << "Created device at " << device.root() << " (system version " << o.systemVersion << ")\n";
    return 0;
}

int boot(SimDevice& device, const std::vector<std::string>& args) {
    std::optional<screen::ScreenConfig> config;
    try {
        if (!args.empty()) config = screen::ScreenConfig::fromArguments(args);
    } catch (const screen::ConfigError& e) {
        throw UsageError(e.what());
    }
    const SimDevice::Boot b = device.boot(config);
    if (b.wasBooted)
        std::cout << "Device at " << device.root() << " is already booted (SpringBoard pid " << b.springBoard << ")\n";
    else
        std::cout << "Booted device at " << device.root() << " (system version " << device.systemVersion()
                  << ", SpringBoard pid " << b.springBoard << ")\n";
    std::cout << b.screen << "\n";
    return 0;
}

int forward(SimDevice& device, const Forwarded& f, const std::vector<std::string>& args) {
    if (args.size() != f.arguments.size()) throw UsageError(std::string("usage: simdevice ") + f.name + f.synopsis);
    json arguments = json::object();
    for (size_t i = 0; i < args.size(); ++i) arguments[f.arguments[i]] = args[i];
    printJson(device.call(f.process, ControlProtocol::request(f.command, std::move(arguments))));
    return 0;
}

// The live instances of every class of a process that serves a control socket.
int heap(SimDevice& device, const std::vector<std::string>& args) {
    using P = ControlProtocol::Process;
    if (args.size() != 1) throw UsageError("usage: simdevice heap <process>");
    const std::string& process = args[0];
    if (process != P::springBoard && process != P::settings && process != P::backboardd)
        throw UsageError("heap: no such process on the device: " + process + " (SpringBoard, Preferences, backboardd)");
    printJson(device.call(process, ControlProtocol::request(ControlProtocol::Command::heap)));
    return 0;
}

// A process's log, or every log of the device (each under a "==> name <==" heading).
int log(const SimDevice& device, const std::vector<std::string>& args) {
    if (args.size() > 1) throw UsageError("usage: simdevice log [<process>]");
    if (!args.empty()) {
        device.writeLog(args[0], std::cout);
        return 0;
    }
    for (const auto& name : device.processesWithLogs()) {
        std::cout << "==> " << name << " <==\n";
        device.writeLog(name, std::cout);
    }
    return 0;
}

int dispatch(SimDevice& device, bool isDefault, const std::string& command, const std::vector<std::string>& args) {
    if (command == "create") return create(device, args);
    if (!device.exists()) {
        if (!isDefault) throw std::runtime_error("no such device: " + quoted(device.root()));
        std::cerr << "simdevice: creating the default device at " << device.root() << "\n";
        device.create(DeviceOptions{});
    }
    if (command == "boot") return boot(device, args);
    if (command == "shutdown") {
        noArgs(command, args);
        if (device.shutdown())
            std::cout << "Shut down device at " << device.root() << "\n";
        else
            std::cout << "Device at " << device.root() << " is not booted\n";
        return 0;
    }
    if (command == "respring") {
        noArgs(command, args);
        const pid_t pid = device.respring();
        std::cout << "Resprung device at " << device.root() << " (SpringBoard pid " << pid << ")\n";
        return 0;
    }
    if (command == "status") {
        noArgs(command, args);
        std::cout << device.status().dump(2) << "\n";
        return 0;
    }
    if (command == "defaults") return device.runDefaults(args);
    if (command == "log") return log(device, args);
    if (command == "heap") return heap(device, args);
    if (command == "settings" && !args.empty() && args[0] == "open") {
        printJson(device.openSettings(std::vector<std::string>(args.begin() + 1, args.end())));
        return 0;
    }
    for (const auto& f : forwardedCommands()) {
        if (command == f.name) return forward(device, f, args);
        if (!args.empty() && command + " " + args[0] == f.name)
            return forward(device, f, std::vector<std::string>(args.begin() + 1, args.end()));
    }
    throw UsageError("unknown command: " + quoted(command) + " (see simdevice --help)");
}

} // namespace

int SimDeviceCommand::run(const std::vector<std::string>& all) {
    // Whichever layer failed, and whatever its message quotes, the error is one line.
    auto fail = [](const std::exception& e, int status) {
        std::cerr << "simdevice: " << MessageText::oneLine(e.what()) << "\n";
        return status;
    };
    try {
        // Arguments travel as JSON to the device's processes and into messages: they are text.
        if (size_t bad = MessageText::firstMalformed(all); bad != std::string::npos)
            throw UsageError("argument " + std::to_string(bad + 1) + " is not valid UTF-8");
        std::string path;
        size_t i = 0;
        for (; i < all.size(); ++i) {
            const std::string& a = all[i];
            if (a == "--device") {
                if (i + 1 >= all.size() || all[i + 1].empty()) throw UsageError("--device needs a directory");
                path = all[++i];
            } else if (a.rfind("--device=", 0) == 0) {
                // Empty is a mistake (an unset variable in a script), never the default device.
                path = a.substr(9);
                if (path.empty()) throw UsageError("--device needs a directory");
            } else if (a == "--help" || a == "-h" || a == "help") {
                std::cout << usageText;
                return 0;
            } else {
                break;
            }
        }
        if (i >= all.size()) throw UsageError("no command given (see simdevice --help)");
        const std::string command = all[i];
        const std::vector<std::string> args(all.begin() + static_cast<long>(i) + 1, all.end());

        if (path.empty())
            if (const char* env = std::getenv("SIMDEVICE_DEVICE"); env && *env) path = env;
        const bool isDefault = path.empty();
        SimDevice device(absolute(isDefault ? defaultDevicePath() : path));
        return dispatch(device, isDefault, command, args);
    } catch (const UsageError& e) {
        return fail(e, 2);
    } catch (const std::exception& e) {
        return fail(e, 1);
    }
}

int SimDeviceCommand::main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    return run(std::vector<std::string>(argv + 1, argv + argc));
}

} // namespace sim
