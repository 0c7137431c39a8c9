#include "SimDevice.h"

#include "ControlClient.h"
#include "DeviceInstaller.h"
#include "DeviceLayout.h"
#include "DeviceProcesses.h"
#include "LaunchdLock.h"
#include "SettingsCommand.h"
#include "Spawn.h"
#include "screen/ScreenAddress.h"
#include "screen/ScreenConfig.h"

#include <nlohmann/json.hpp>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;

namespace sim {

namespace {

using Clock = std::chrono::steady_clock;

// A command that cannot be done: one line on standard error, exit status 1 (2: usage).
struct Failure : std::runtime_error {
    int status;
    explicit Failure(const std::string& what, int s = 1) : std::runtime_error(what), status(s) {}
};

constexpr auto bootTimeout = 90s;    // a sanitizer build starts slowly
constexpr auto requestTimeout = 30s;

const char* const usageText =
    "usage: simdevice [--device DIR] <command> [arguments]\n"
    "commands:\n"
    "  create [--system-version V] [--locale L] [--debug-client] [--debug-server]\n"
    "  boot [--port P] [--host H] | shutdown | respring | status\n"
    "  screen | long-press <icon> | tap-menu <title> | press <title> | type <text>\n"
    "  defaults read|write|delete <domain> [<key> [-bool B | -string S | -int N]]\n"
    "  settings open [<row label>...] | settings show | settings set <key> <value>\n"
    "  settings scroll <y> | settings tap <title> | settings back\n"
    "  log [<process>]\n"
    "The device is DIR, else $SIMDEVICE_DEVICE, else $XDG_DATA_HOME/simdevice/default.\n";

// Commands answered by a device process over its control socket. A name may have two words
// ("settings show"); the request's "command" is the name with the space turned into '-'
// ("settings-show"). Arguments are sent as strings under their names, in order; a last
// argument ending in "..." takes the rest of the command line as an array.
struct Forwarded {
    const char* name;
    const char* process;
    std::vector<const char*> arguments;
};
const std::vector<Forwarded>& forwardedCommands() {
    static const std::vector<Forwarded> all = {
        {"screen", "SpringBoard", {}},
        {"long-press", "SpringBoard", {"icon"}},
        {"tap-menu", "SpringBoard", {"title"}},
        {"press", "SpringBoard", {"title"}},
        {"type", "SpringBoard", {"text"}},
        {"settings show", "Preferences", {}},
        {"settings set", "Preferences", {"key", "value"}},
        {"settings scroll", "Preferences", {"y"}},
        {"settings tap", "Preferences", {"title"}},
        {"settings back", "Preferences", {}},
    };
    return all;
}

struct Target {
    std::string root;       // absolute, canonical once it exists
    bool isDefault = false; // created on first use
};

std::string defaultDevicePath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return std::string(xdg) + "/simdevice/default";
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') throw Failure("no default device: neither XDG_DATA_HOME nor HOME is set; use --device DIR");
    return std::string(home) + "/.local/share/simdevice/default";
}

std::string absolute(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::absolute(path, ec);
    if (ec) throw Failure("invalid device path " + path);
    p = fs::weakly_canonical(p, ec);
    if (ec) throw Failure("invalid device path " + path + ": " + ec.message());
    std::string s = p.string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

class Session {
public:
    explicit Session(Target target) : target_(std::move(target)), layout_(target_.root) {}

    int dispatch(const std::string& command, const std::vector<std::string>& args) {
        if (command == "create") return create(args);
        requireDevice();
        if (command == "boot") return boot(args);
        if (command == "shutdown") return noArgs(command, args), shutdown();
        if (command == "respring") return noArgs(command, args), respring();
        if (command == "status") return noArgs(command, args), status();
        if (command == "defaults") return defaults(args);
        if (command == "log") return log(args);
        if (command == "settings" && !args.empty() && args[0] == "open") return settingsOpen(args);
        for (const auto& f : forwardedCommands()) {
            if (command == f.name) return forward(f, args);
            if (!args.empty() && command + " " + args[0] == f.name)
                return forward(f, std::vector<std::string>(args.begin() + 1, args.end()));
        }
        throw Failure("unknown command: " + command + " (see simdevice --help)", 2);
    }

private:
    static void noArgs(const std::string& command, const std::vector<std::string>& args) {
        if (!args.empty()) throw Failure(command + " takes no arguments (got \"" + args[0] + "\")", 2);
    }

    void requireDevice() {
        if (layout_.exists()) return;
        if (!target_.isDefault) throw Failure("no such device: " + target_.root);
        std::cerr << "simdevice: creating the default device at " << target_.root << "\n";
        DeviceInstaller(layout_).create(DeviceOptions{});
    }

    void requireBooted() {
        if (LaunchdLock::holder(layout_.launchdLock()) == 0) throw Failure("device is not booted: " + target_.root);
    }

    int create(const std::vector<std::string>& args) {
        DeviceOptions o;
        for (size_t i = 0; i < args.size(); ++i) {
            const std::string& a = args[i];
            auto value = [&](const std::string& flag) -> std::string {
                if (a.rfind(flag + "=", 0) == 0) return a.substr(flag.size() + 1);
                if (i + 1 >= args.size()) throw Failure(flag + " needs a value", 2);
                return args[++i];
            };
            if (a == "--system-version" || a.rfind("--system-version=", 0) == 0) o.systemVersion = value("--system-version");
            else if (a == "--locale" || a.rfind("--locale=", 0) == 0) o.locale = value("--locale");
            else if (a == "--debug-client") o.debugClient = true;
            else if (a == "--debug-server") o.debugServer = true;
            else throw Failure("create: unknown option " + a, 2);
        }
        if (layout_.exists()) throw Failure("a device already exists at " + target_.root);
        try {
            DeviceInstaller(layout_).create(o);
        } catch (const InstallError& e) {
            throw Failure(e.what());
        }
        std::cout << "Created device at " << target_.root << " (system version " << o.systemVersion << ")\n";
        return 0;
    }

    // The pid of a device process whose control socket answers, or 0.
    pid_t readyPid(const std::string& process) {
        DeviceProcesses procs(layout_);
        pid_t pid = procs.runningPid(process);
        if (pid == 0) return 0;
        try {
            json reply = ControlClient::request(layout_.socketFile(process), {{"command", "ping"}}, 5s);
            if (reply["ok"] == true && reply["result"].value("pid", 0) == pid) return pid;
        } catch (const ControlError&) {
        } catch (const json::exception&) {
        }
        return 0;
    }

    // Waits for a SpringBoard other than `previous` to answer. Fails when launchd ends meanwhile.
    pid_t waitForHomeScreen(pid_t previous, Clock::duration timeout) {
        const auto deadline = Clock::now() + timeout;
        while (Clock::now() < deadline) {
            if (LaunchdLock::holder(layout_.launchdLock()) == 0)
                throw Failure("the device's launchd ended; see " + layout_.logFile("launchd"));
            pid_t pid = readyPid("SpringBoard");
            if (pid != 0 && pid != previous) return pid;
            std::this_thread::sleep_for(20ms);
        }
        throw Failure("the home screen did not come up in time; see " + layout_.logFile("SpringBoard"));
    }

    // The address backboardd announced for the screen, once the one running now has announced it.
    std::string screenAddress() {
        const auto deadline = Clock::now() + 10s;
        while (Clock::now() < deadline) {
            pid_t pid = DeviceProcesses(layout_).runningPid("backboardd");
            if (auto a = pid ? screen::ScreenAddress::of(layout_, pid) : std::nullopt)
                return a->error.empty() ? "Screen: " + a->url : "Screen not served: " + a->error;
            std::this_thread::sleep_for(20ms);
        }
        return "Screen: backboardd has not announced its address; see " + layout_.logFile("backboardd");
    }

    int boot(const std::vector<std::string>& args) {
        screen::ScreenConfig screenConfig;
        try {
            screenConfig = screen::ScreenConfig::fromArguments(args);
        } catch (const screen::ConfigError& e) {
            throw Failure(e.what(), 2);
        }
        if (LaunchdLock::holder(layout_.launchdLock()) != 0) {
            if (!args.empty()) throw Failure("the device is already booted; --port and --host apply at boot (shut it down first)");
            pid_t pid = waitForHomeScreen(0, bootTimeout);
            std::cout << "Device at " << target_.root << " is already booted (SpringBoard pid " << pid << ")\n"
                      << screenAddress() << "\n";
            return 0;
        }
        try {
            DeviceInstaller(layout_).refresh();
        } catch (const InstallError& e) {
            throw Failure(e.what());
        }
        std::error_code ec;
        fs::create_directories(layout_.runDir(), ec);
        fs::create_directories(layout_.logDir(), ec);
        try {
            screenConfig.write(layout_);
            fs::remove(screen::ScreenAddress::file(layout_), ec);
        } catch (const std::exception& e) {
            throw Failure(e.what());
        }

        SpawnOptions o;
        o.executable = layout_.executablePath("launchd");
        o.args = {"launchd"};
        o.env = Spawn::environmentWithRoot(layout_.root());
        o.workingDir = layout_.root();
        o.logFile = layout_.logFile("launchd");
        std::string error;
        if (Spawn::detached(o, &error) < 0) throw Failure("cannot start launchd: " + error);

        const auto deadline = Clock::now() + 10s;
        while (LaunchdLock::holder(layout_.launchdLock()) == 0) {
            if (Clock::now() >= deadline) throw Failure("launchd did not start; see " + layout_.logFile("launchd"));
            std::this_thread::sleep_for(10ms);
        }
        pid_t pid = waitForHomeScreen(0, bootTimeout);
        std::cout << "Booted device at " << target_.root << " (system version " << layout_.systemVersion()
                  << ", SpringBoard pid " << pid << ")\n"
                  << screenAddress() << "\n";
        return 0;
    }

    int shutdown() {
        pid_t holder = LaunchdLock::holder(layout_.launchdLock());
        if (holder == 0) {
            std::cout << "Device at " << target_.root << " is not booted\n";
            return 0;
        }
        DeviceProcesses procs(layout_);
        if (!procs.isDeviceProcess(holder, "launchd"))
            throw Failure("the lock of " + target_.root + " is held by a process that is not the device's launchd");
        ::kill(holder, SIGTERM);
        auto deadline = Clock::now() + 30s;
        while (LaunchdLock::holder(layout_.launchdLock()) != 0 && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
        if (LaunchdLock::holder(layout_.launchdLock()) != 0) {
            // launchd did not finish: end it and its jobs the hard way, each checked again first.
            for (const char* name : {"SpringBoard", "backboardd"}) procs.signal(name, SIGKILL);
            if (procs.isDeviceProcess(holder, "launchd")) ::kill(holder, SIGKILL);
            deadline = Clock::now() + 10s;
            while (LaunchdLock::holder(layout_.launchdLock()) != 0 && Clock::now() < deadline)
                std::this_thread::sleep_for(10ms);
            if (LaunchdLock::holder(layout_.launchdLock()) != 0) throw Failure("the device did not shut down");
        }
        std::cout << "Shut down device at " << target_.root << "\n";
        return 0;
    }

    int respring() {
        requireBooted();
        DeviceProcesses procs(layout_);
        const pid_t previous = procs.runningPid("SpringBoard");
        if (procs.signal("backboardd", SIGTERM) == 0) throw Failure("backboardd is not running on " + target_.root);
        pid_t pid = waitForHomeScreen(previous, bootTimeout);
        std::cout << "Resprung device at " << target_.root << " (SpringBoard pid " << pid << ")\n";
        return 0;
    }

    int status() {
        const bool booted = LaunchdLock::holder(layout_.launchdLock()) != 0;
        json processes = json::array();
        if (booted) {
            DeviceProcesses procs(layout_);
            for (const char* name : {"launchd", "backboardd", "SpringBoard"}) {
                pid_t pid = procs.runningPid(name);
                json p{{"name", name}, {"pid", pid ? json(pid) : json(nullptr)}, {"running", pid != 0}};
                if (std::string(name) == "launchd") {
                    p["injected"] = json::array();
                } else if (pid != 0) {
                    try {
                        json reply = ControlClient::request(layout_.socketFile(name), {{"command", "status"}}, 10s);
                        const bool ok = reply["ok"] == true;
                        p["ready"] = ok;
                        p["injected"] = ok ? reply["result"].value("injected", json::array()) : json(nullptr);
                        if (ok && reply["result"].contains("replacedMethods"))
                            p["replacedMethods"] = reply["result"]["replacedMethods"];
                        if (ok && !reply["result"].value("injectionFailures", json::array()).empty())
                            p["injectionFailures"] = reply["result"]["injectionFailures"];
                    } catch (const std::exception&) {
                        p["ready"] = false;
                        p["injected"] = nullptr;
                    }
                }
                processes.push_back(p);
            }
        }
        json out{{"device", target_.root},
                 {"booted", booted},
                 {"systemVersion", layout_.systemVersion()},
                 {"processes", processes}};
        // The screen's address as the running backboardd announced it (null when none serves).
        const pid_t backboardd = booted ? DeviceProcesses(layout_).runningPid("backboardd") : 0;
        const auto address = backboardd ? screen::ScreenAddress::of(layout_, backboardd) : std::nullopt;
        out["screen"] = address && address->error.empty() ? json(address->url) : json(nullptr);
        std::cout << out.dump(2) << "\n";
        return 0;
    }

    int forward(const Forwarded& f, const std::vector<std::string>& args) {
        const bool variadic = !f.arguments.empty() && std::string(f.arguments.back()).ends_with("...");
        const size_t fixed = f.arguments.size() - (variadic ? 1 : 0);
        if (variadic ? args.size() < fixed : args.size() != fixed) {
            std::string expected = f.name;
            for (const char* a : f.arguments) expected += std::string(" <") + a + ">";
            throw Failure(std::string("usage: simdevice ") + expected, 2);
        }
        requireBooted();
        std::string command = f.name;
        std::replace(command.begin(), command.end(), ' ', '-');
        json request{{"command", command}};
        for (size_t i = 0; i < fixed; ++i) request[f.arguments[i]] = args[i];
        if (variadic) {
            std::string name = f.arguments.back();
            request[name.substr(0, name.size() - 3)] = std::vector<std::string>(args.begin() + static_cast<long>(fixed), args.end());
        }
        json reply;
        try {
            reply = ControlClient::request(layout_.socketFile(f.process), request, requestTimeout);
        } catch (const ControlError& e) {
            throw Failure(std::string(f.process) + " is not answering: " + e.what());
        }
        if (reply["ok"] != true) {
            const json& error = reply["error"];
            throw Failure(error.is_string() ? error.get<std::string>() : std::string("the command failed"));
        }
        std::cout << reply["result"].dump(2, ' ', false, json::error_handler_t::replace) << "\n";
        return 0;
    }

    int settingsOpen(const std::vector<std::string>& args) {
        requireBooted();
        json pane;
        try {
            pane = SettingsCommand::open(layout_, std::vector<std::string>(args.begin() + 1, args.end()), requestTimeout);
        } catch (const std::runtime_error& e) {
            throw Failure(e.what());
        }
        std::cout << pane.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
        return 0;
    }

    // A process's log, or every log of the device (each under a "==> name <==" heading).
    int log(const std::vector<std::string>& args) {
        if (args.size() > 1) throw Failure("usage: simdevice log [<process>]", 2);
        std::vector<std::string> names;
        if (args.empty()) {
            for (const auto& e : DeviceLayout::executables())
                if (fs::exists(layout_.logFile(e.name))) names.push_back(e.name);
        } else {
            // Only the device's own process names: the argument never becomes a path.
            if (!DeviceLayout::executable(args[0])) throw Failure("no such process on the device: " + args[0]);
            if (!fs::exists(layout_.logFile(args[0]))) throw Failure("no log for " + args[0] + " yet");
            names = args;
        }
        for (const auto& name : names) {
            if (args.empty()) std::cout << "==> " << name << " <==\n";
            std::ifstream in(layout_.logFile(name), std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::cout << text << std::flush;
        }
        return 0;
    }

    // The device's own defaults tool, run as a process of the device; its output and status pass through.
    int defaults(const std::vector<std::string>& args) {
        const std::string tool = layout_.executablePath("defaults");
        std::vector<std::string> argv{"defaults"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> env = Spawn::environmentWithRoot(layout_.root());
        std::vector<char*> a, e;
        for (auto& s : argv) a.push_back(s.data());
        a.push_back(nullptr);
        for (auto& s : env) e.push_back(s.data());
        e.push_back(nullptr);
        std::cout.flush();
        pid_t pid = 0;
        if (int rc = ::posix_spawn(&pid, tool.c_str(), nullptr, nullptr, a.data(), e.data()); rc != 0)
            throw Failure("cannot run the device's defaults tool: " + std::string(std::strerror(rc)));
        int st = 0;
        while (::waitpid(pid, &st, 0) < 0)
            if (errno != EINTR) throw Failure("lost the device's defaults tool");
        if (WIFEXITED(st)) return WEXITSTATUS(st);
        throw Failure("the device's defaults tool ended by signal " + std::to_string(WTERMSIG(st)));
    }

    Target target_;
    DeviceLayout layout_;
};

} // namespace

int SimDevice::run(const std::vector<std::string>& all) {
    try {
        std::string device;
        size_t i = 0;
        for (; i < all.size(); ++i) {
            const std::string& a = all[i];
            if (a == "--device") {
                if (i + 1 >= all.size()) throw Failure("--device needs a directory", 2);
                device = all[++i];
            } else if (a.rfind("--device=", 0) == 0) {
                device = a.substr(9);
            } else if (a == "--help" || a == "-h" || a == "help") {
                std::cout << usageText;
                return 0;
            } else {
                break;
            }
        }
        if (i >= all.size()) throw Failure("no command given (see simdevice --help)", 2);
        const std::string command = all[i];
        std::vector<std::string> args(all.begin() + static_cast<long>(i) + 1, all.end());

        Target target;
        if (device.empty())
            if (const char* env = std::getenv("SIMDEVICE_DEVICE"); env && *env) device = env;
        if (device.empty()) {
            device = defaultDevicePath();
            target.isDefault = true;
        }
        target.root = absolute(device);
        return Session(target).dispatch(command, args);
    } catch (const Failure& f) {
        std::string text = f.what();
        if (!text.empty() && text.back() == '\n') text.pop_back();
        std::cerr << "simdevice: " << text << "\n";
        return f.status;
    } catch (const std::exception& e) {
        std::cerr << "simdevice: " << e.what() << "\n";
        return 1;
    }
}

int SimDevice::main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    return run(args);
}

} // namespace sim
