/*
 * Turns the argument list of the `simdevice` program into one call on a device and an exit status.
 * `run` reads the options ahead of the command word, looks that word up in the table from
 * `commands()`, fills a `Context` and calls the entry's handler with the remaining words. A
 * handler reaches its device through `Context::device()`, which may make the default one at that
 * moment, and reports results on standard output. Failures travel as exceptions up to `run`, which
 * prints one line and picks the status. The help texts are built from the same table, so a new
 * entry there is both callable and listed.
 */
#include "SimDeviceCommand.h"

#include "ControlProtocol.h"
#include "DisplayCommands.h"
#include "MessageText.h"
#include "SimDevice.h"
#include "uikit/DeviceModel.h"
#include "SystemReleases.h"
#include "screen/ScreenConfig.h"

#include "foundation/Utf8.h"
#include "sim/BuildPaths.h"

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

using Args = std::vector<std::string>;

// Where a command's device comes from.
enum class Needs {
    nothing,  // no device (help, list)
    newDevice, // create: there must be none yet
    existing, // an existing device; never made on first use (erase, delete)
    device,   // a device, the default one made on first use
};

// What `run` hands to a handler. For a command with `Needs::nothing`, `sim` stays empty, and
// `dataDir` is filled for `list` alone; for the others `needs`, `isDefault` and `sim` are set
// before the handler starts.
struct Context {
    std::optional<SimDevice> sim;
    Needs needs = Needs::nothing;
    bool isDefault = false;
    std::string dataDir; // the folder of the default device and its siblings

    // The command's device, once its arguments are read: a malformed command line makes no
    // device, not even the default one.
    SimDevice& device() {
        // `sim` must hold a device here, so a handler whose table entry says `Needs::nothing` must
        // not call this. Repeated calls within one command are fine: once the default device has
        // been made, `exists()` holds and the later calls just return it.
        SimDevice& d = *sim;
        // For `create` the device is returned whether or not it exists, because
        // `SimDevice::create` is what requires an empty root.
        if (needs == Needs::newDevice || d.exists()) return d;
        // Only the default device is made on first use. A folder named by `--device` or the
        // environment must already hold a device, so a mistyped path ends in an error instead of a
        // new device there.
        if (!isDefault || needs == Needs::existing) throw std::runtime_error("no such device: " + d.root());
        // The notice goes to standard error so that standard output carries only the command's own
        // result, which a script may be parsing.
        std::cerr << "simdevice: creating the default device at " << d.root() << "\n";
        d.create(DeviceOptions{});
        return d;
    }
};

// One row of the command table. The rows are brace-initialised by position, so a field added or
// moved here must be added or moved in each row of `commands()` too. What `run` returns becomes
// the program's exit status.
struct Command {
    const char* name;
    const char* synopsis; // the arguments
    const char* summary;  // one line
    const char* details;  // the rest of its help, "" when the summary says it all
    Needs needs;
    int (*run)(Context&, const Args&);
};

std::string quoted(const std::string& text) { return MessageText::quoted(text); }

// Two-space indent with non-ASCII text left unescaped. The `replace` handler puts U+FFFD in place
// of invalid UTF-8, where the default handler would throw and lose the whole report over one bad
// byte.
void printJson(const json& j) { std::cout << j.dump(2, ' ', false, json::error_handler_t::replace) << "\n"; }

// Handlers call this before `device()`, so a stray word is refused before a default device could
// be made. The message quotes just the first extra word.
void noArgs(const std::string& command, const Args& args) {
    if (!args.empty()) throw UsageError(command + " takes no arguments (got " + quoted(args[0]) + ")");
}

// "--flag V" or "--flag=V" at args[i]; advances i past the value.
std::optional<std::string> option(const Args& args, size_t& i, const std::string& flag) {
    const std::string& a = args[i];
    // With flag `--locale`, the word `--locale=ar_SA` gives `substr(9)`, which is `ar_SA`.
    // `--locale=` gives an empty string, which counts as a value; only the two-word form can lack
    // one. On no match `i` is untouched, so the caller can try the next flag on the same word.
    if (a.rfind(flag + "=", 0) == 0) return a.substr(flag.size() + 1);
    if (a != flag) return std::nullopt;
    if (i + 1 >= args.size()) throw UsageError(flag + " needs a value");
    return args[++i];
}

// A malformed command line from the display's commands is a usage error too.
template <class F> auto usage(F&& run) {
    // Only `std::invalid_argument` is translated. A `std::runtime_error` from the device passes
    // through unchanged and ends with status 1, not 2.
    try {
        return run();
    } catch (const std::invalid_argument& e) {
        throw UsageError(e.what());
    }
}

int create(Context& c, const Args& args) {
    DeviceOptions o;
    std::optional<std::string> appearance;
    for (size_t i = 0; i < args.size(); ++i) {
        // Each `option` call either takes the word or leaves `i` alone for the next test. For
        // `--locale ar_SA --debug-client`, the first match moves `i` from 0 to 1, the loop steps
        // to 2, and `--debug-client` is read there. A repeated option overwrites the earlier
        // value.
        if (auto v = option(args, i, "--system-version")) o.systemVersion = *v;
        else if (auto v = option(args, i, "--appearance")) appearance = *v;
        else if (auto v = option(args, i, "--locale")) o.locale = *v;
        else if (auto v = option(args, i, "--model")) o.model = *v;
        else if (auto v = option(args, i, "--layout")) o.layoutFile = *v;
        else if (args[i] == "--debug-client") o.debugClient = true;
        else if (args[i] == "--debug-server") o.debugServer = true;
        else throw UsageError("create: unknown option " + quoted(args[i]) + " (see simdevice help create)");
    }
    // The value is checked before the device is made, so a bad appearance leaves nothing on disk.
    // It can only be applied afterwards, since setting it needs a device to set it on.
    if (appearance) usage([&] { DisplayCommands::checkAppearance(*appearance); return 0; });
    json made = c.device().create(o);
    if (appearance) {
        DisplayCommands::setAppearance(c.device(), *appearance);
        made["appearance"] = *appearance;
    }
    printJson(made);
    return 0;
}

int appearance(Context& c, const Args& args) {
    return usage([&] { return DisplayCommands::appearance(c.device(), args); });
}

int statusBar(Context& c, const Args& args) {
    return usage([&] { return DisplayCommands::statusBar(c.device(), args); });
}

int boot(Context& c, const Args& args) {
    std::optional<screen::ScreenConfig> config;
    try {
        // Without arguments `config` stays empty, which matters on a running device: `boot` then
        // reports the device as it is, while an explicit screen address would be an error.
        if (!args.empty()) config = screen::ScreenConfig::fromArguments(args);
    } catch (const screen::ConfigError& e) {
        // A malformed address or port is a usage error with status 2. A failure of the boot
        // itself, such as a port already taken, comes from the call below and ends with status 1.
        throw UsageError(e.what());
    }
    const SimDevice::Boot b = c.device().boot(config);
    printJson({{"device", c.device().root()},
               {"booted", true},
               {"wasBooted", b.wasBooted},
               {"systemVersion", c.device().systemVersion()},
               {"springBoardPid", b.springBoard},
               {"screen", b.screen}});
    return 0;
}

int shutdown(Context& c, const Args& args) {
    noArgs("shutdown", args);
    // Kept from before the shutdown: `wasBooted` tells a script whether there was anything to
    // stop, as stopping a device that is down is not an error here.
    const bool was = c.device().shutdown();
    printJson({{"device", c.device().root()}, {"booted", false}, {"wasBooted", was}});
    return 0;
}

int respring(Context& c, const Args& args) {
    noArgs("respring", args);
    printJson({{"device", c.device().root()}, {"springBoardPid", c.device().respring()}});
    return 0;
}

int status(Context& c, const Args& args) {
    noArgs("status", args);
    printJson(c.device().status());
    return 0;
}

int list(Context& c, const Args& args) {
    noArgs("list", args);
    printJson(SimDevice::list(c.dataDir));
    return 0;
}

int erase(Context& c, const Args& args) {
    noArgs("erase", args);
    printJson(c.device().erase());
    return 0;
}

int deleteDevice(Context& c, const Args& args) {
    noArgs("delete", args);
    // The reference is taken once and reused. After the deletion `exists()` is false, so a second
    // `c.device()` would throw "no such device" and turn a successful delete into a failure.
    SimDevice& device = c.device();
    device.deleteDevice();
    printJson({{"device", device.root()}, {"deleted", true}});
    return 0;
}

// Commands the home screen answers over its control socket, each word of the command line in
// turn given as a string under the argument's name.
int forward(Context& c, const char* name, const char* command, std::initializer_list<const char*> arguments,
            const char* synopsis, const Args& args) {
    // The argument list fixes how many words the command takes, and its order fixes which word
    // gets which name. The check comes before `device()`, so a wrong count makes no device.
    // `synopsis` is appended straight after the name, hence the leading space in the callers'
    // strings.
    if (args.size() != arguments.size()) throw UsageError(std::string("usage: simdevice ") + name + synopsis);
    json request = json::object();
    size_t i = 0;
    // For `tap-menu Edit` this builds an object with one member, `A::title` holding "Edit". The
    // size check above keeps `i` within `args`.
    for (const char* a : arguments) request[a] = args[i++];
    printJson(c.device().call(ControlProtocol::Process::springBoard, ControlProtocol::request(command, std::move(request))));
    return 0;
}

using C = ControlProtocol::Command;
using A = ControlProtocol::Argument;

int screenCommand(Context& c, const Args& a) { return forward(c, "screen", C::screen, {}, "", a); }
int longPress(Context& c, const Args& a) { return forward(c, "long-press", C::longPress, {A::target}, " <icon>", a); }
int tapMenu(Context& c, const Args& a) { return forward(c, "tap-menu", C::tapMenu, {A::title}, " <title>", a); }
int press(Context& c, const Args& a) { return forward(c, "press", C::press, {A::title}, " <title>", a); }
int type(Context& c, const Args& a) { return forward(c, "type", C::type, {A::text}, " <text>", a); }

// The screen's own input, as the page sends it.
int tap(Context& c, const Args& args) {
    if (args.size() > 1) throw UsageError("usage: simdevice tap [<icon>]");
    json event{{"kind", "tap"}};
    // The target is left out altogether when no icon is named; that absence is what makes it a tap
    // on the background.
    if (!args.empty()) event[A::target] = args[0];
    printJson(c.device().input(event));
    return 0;
}

int swipe(Context& c, const Args& args) {
    // The count is tested first, so `args[0]` is read only when it exists.
    if (args.size() != 1 || (args[0] != "left" && args[0] != "right")) throw UsageError("usage: simdevice swipe left|right");
    printJson(c.device().input({{"kind", "swipe"}, {"direction", args[0]}}));
    return 0;
}

int home(Context& c, const Args& args) {
    noArgs("home", args);
    printJson(c.device().input({{"kind", "home"}}));
    return 0;
}

int open(Context& c, const Args& args) {
    if (args.size() != 1) throw UsageError("usage: simdevice open <bundle-id>");
    printJson(c.device().input({{"kind", "open-app"}, {"bundleId", args[0]}}));
    return 0;
}

int screenshot(Context& c, const Args& args) {
    if (args.size() != 1) throw UsageError("usage: simdevice screenshot FILE.png");
    printJson(c.device().screenshot(args[0]));
    return 0;
}

// The words go to the device's tool unchecked, and the tool's exit status becomes this program's
// own, so a non-zero status can come back without a `simdevice:` error line.
int defaults(Context& c, const Args& args) { return c.device().runDefaults(args); }

int settings(Context& c, const Args& args) {
    using P = ControlProtocol::Process;
    const std::string sub = args.empty() ? "" : args[0];
    // With no arguments the offset is 0, because stepping one past `begin()` of an empty vector is
    // invalid. `settings set K V` gives `sub` "set" and `rest` {K, V}.
    const Args rest(args.begin() + (args.empty() ? 0 : 1), args.end());
    // The counterpart of `forward` for the Settings process: it counts and names the words after
    // the subcommand, not all of `args`. It captures by reference, so it must stay local to this
    // call.
    auto call = [&](const char* command, std::initializer_list<const char*> arguments, const char* synopsis) {
        if (rest.size() != arguments.size()) throw UsageError(std::string("usage: simdevice settings ") + sub + synopsis);
        json request = json::object();
        size_t i = 0;
        for (const char* a : arguments) request[a] = rest[i++];
        printJson(c.device().call(P::settings, ControlProtocol::request(command, std::move(request))));
        return 0;
    };
    // The comma operator prints the report and then yields 0 as the status. The rows are passed on
    // without a count check, since the entry and any number of rows are optional.
    if (sub == "open") return printJson(c.device().openSettings(rest)), 0;
    if (sub == "show") return call(C::settingsShow, {}, "");
    if (sub == "set") return call(C::settingsSet, {A::key, A::value}, " <key> <value>");
    if (sub == "scroll") return call(C::settingsScroll, {A::y}, " <y>");
    if (sub == "back") return call(C::settingsBack, {}, "");
    // Unlike its neighbours, `tap` goes through `settingsTap` on the device instead of one plain
    // request to the Settings process.
    if (sub == "tap") {
        if (rest.size() != 1) throw UsageError("usage: simdevice settings tap <title>");
        printJson(c.device().settingsTap(rest[0]));
        return 0;
    }
    // Reached for an empty or unknown subcommand; the two get different messages so that a bare
    // `settings` lists the choices.
    throw UsageError(sub.empty() ? "usage: simdevice settings open|show|set|scroll|tap|back (see simdevice help settings)"
                                 : "unknown settings command: " + quoted(sub) + " (see simdevice help settings)");
}

// A process's log, or every log of the device (each under a "==> name <==" heading).
int log(Context& c, const Args& args) {
    bool follow = false, asJson = false;
    Args processes;
    for (const auto& a : args) {
        if (a == "--follow" || a == "-f") follow = true;
        else if (a == "--json") asJson = true;
        else if (!a.empty() && a[0] == '-') throw UsageError("log: unknown option " + quoted(a) + " (see simdevice help log)");
        else processes.push_back(a);
    }
    if (processes.size() > 1) throw UsageError("usage: simdevice log [--follow] [--json] [<process>]");
    const DeviceLog log = c.device().log();
    if (follow) {
        // The name is checked before streaming begins, so a wrong one is reported at once.
        for (const auto& p : processes) DeviceLog::requireProcess(p);
        std::cout.flush();
        log.follow(processes, std::cout, asJson);
    }
    if (!processes.empty()) {
        log.write(processes[0], std::cout, asJson);
        return 0;
    }
    for (const auto& name : log.processes()) {
        // Headings are for readers only. With `--json` they are left out, because a heading
        // between the records would break a consumer that parses each line; the records carry the
        // process name themselves.
        if (!asJson) std::cout << "==> " << name << " <==\n";
        log.write(name, std::cout, asJson);
    }
    return 0;
}

// The live instances of every class of a process that serves a control socket.
int heap(Context& c, const Args& args) {
    using P = ControlProtocol::Process;
    if (args.size() != 1) throw UsageError("usage: simdevice heap <process>");
    const std::string& process = args[0];
    // Only these three processes are accepted, and the test precedes `device()`, so a wrong name
    // neither makes a device nor sends a request. A process added here needs adding to the message
    // and to the command's summary.
    if (process != P::springBoard && process != P::settings && process != P::backboardd)
        throw UsageError("heap: no such process on the device: " + quoted(process) + " (SpringBoard, Preferences, backboardd)");
    printJson(c.device().call(process, ControlProtocol::request(ControlProtocol::Command::heap)));
    return 0;
}

int install(Context& c, const Args& args) {
    if (args.size() != 1) throw UsageError("usage: simdevice install FILE.deb");
    printJson(c.device().installPackage(args[0]));
    return 0;
}

int packages(Context& c, const Args& args) {
    noArgs("packages", args);
    printJson(c.device().packages());
    return 0;
}

int remove(Context& c, const Args& args) {
    if (args.size() != 1) throw UsageError("usage: simdevice remove <package>");
    printJson(c.device().removePackage(args[0]));
    return 0;
}

// Declared early because the table below points to it, while its body leads back to the table
// through `SimDeviceCommand::help`.
int helpCommand(Context&, const Args& args);

// Every command and its help, in the order `simdevice help` shows them.
const std::vector<Command>& commands() {
    // Built on the first call and kept until the program ends, so references to the table and the
    // pointers from `findCommand` stay valid throughout.
    static const std::vector<Command> all = {
        {"create", "[--system-version V] [--locale L] [--model M] [--appearance A] [--layout FILE] [--debug-client] [--debug-server]",
         "make a new device (default 14.4.1, en_US, iphone-12) with the deliverables' package installed",
         "  --system-version V  a release made for the model (see the list below)\n"
         "  --locale L          AppleLocale, and AppleLanguages from its language (en_US, ar_SA, ...)\n"
         "  --model M           the hardware (see the list below)\n"
         "  --appearance A      dark or light (the default): AppleInterfaceStyle in .GlobalPreferences\n"
         "  --layout FILE       an IconState.plist to start from (as the platform reads it) instead of the stock layout\n"
         "  --debug-client      the maker's debug client at /usr/lib/VLDebugClient.dylib\n"
         "  --debug-server      VLDebugServer.dylib in the loader's injection directory\n",
         Needs::newDevice, create},
        {"boot", "[--port P] [--host H]",
         "start launchd, backboardd and SpringBoard; returns once the home screen answers",
         "  prints the screen's address (\"screen\"); default 127.0.0.1:8420, --port 0 picks a free port.\n"
         "  A port that is taken is an error, and the device is not left running.\n",
         Needs::device, boot},
        {"shutdown", "", "stop the device's processes", "", Needs::device, shutdown},
        {"respring", "", "restart the home screen; returns when the new one answers", "", Needs::device, respring},
        {"status", "", "processes, pids, injected libraries, replaced methods, the screen's address", "", Needs::device, status},
        {"list", "", "the devices in the data folder: version, model, booted, screen", "", Needs::nothing, list},
        {"erase", "", "back to the stock layout, settings and packages, keeping version, locale and model (not booted)", "",
         Needs::existing, erase},
        {"delete", "", "remove the device and its folder (not booted)", "", Needs::existing, deleteDevice},
        {"screen", "", "what the home screen shows: pages, dock, folders, the open menu and alerts", "", Needs::device,
         screenCommand},
        {"long-press", "<icon>", "open an icon's context menu (a bundle id, a folder's name or widget:<id>)", "", Needs::device,
         longPress},
        {"tap-menu", "<title>", "choose a row of the open context menu", "", Needs::device, tapMenu},
        {"press", "<title>", "press a button of the top alert or sheet", "", Needs::device, press},
        {"type", "<text>", "type into the top alert's text field", "", Needs::device, type},
        {"tap", "[<icon>]", "tap an icon as on the screen (a folder opens, an app opens); none: the background", "",
         Needs::device, tap},
        {"swipe", "left|right", "the next (left) or previous (right) page, of the open folder if one is", "", Needs::device, swipe},
        {"home", "", "the home button", "", Needs::device, home},
        {"open", "<bundle-id>", "open an app as its icon would", "", Needs::device, open},
        {"screenshot", "FILE.png", "the screen as the browser draws it, at the model's pixel size (needs Chromium)", "",
         Needs::device, screenshot},
        {"defaults", "read|write|delete <domain> [<key> [-bool B | -int N | -float F | -string S | <value>]]",
         "the device's defaults tool, on its preference domains", "", Needs::device, defaults},
        {"settings", "open [<entry>] [<row>...] | show | set <key> <value> | scroll <y> | tap <title> | back",
         "the Settings app on the Corbelle pane (or another entry's)",
         "  open [<entry>] [<row>...]  bring up Settings on an entry's pane (Corbelle's), then open each named row's pane\n"
         "  show                the pane's rows, values, greyed rows, header, bar button\n"
         "  set <key> <value>   change a row as the user would\n"
         "  scroll <y>          the pane's content offset\n"
         "  tap <title>         a bar button or button row; Respring returns when the new home screen answers\n"
         "  back                the pane's back button\n",
         Needs::device, settings},
        {"log", "[--follow] [--json] [<process>]", "the device's logs, or one process's",
         "  --follow            stream new lines until interrupted (Ctrl-C)\n"
         "  --json              each line as {time, process, pid, message}\n",
         Needs::device, log},
        {"appearance", "dark|light", "the device's appearance, as the Settings app sets it (AppleInterfaceStyle)", "",
         Needs::device, appearance},
        {"status-bar", "--time <text> | --clear", "fix the status bar's clock at a text (kept until cleared), or let it run",
         "", Needs::device, statusBar},
        {"heap", "<process>", "the live instances of every class of SpringBoard, Preferences or backboardd", "", Needs::device,
         heap},
        {"install", "FILE.deb", "install a package with the platform's layout, then respring a booted device", "",
         Needs::device, install},
        {"packages", "", "the device's installed packages", "", Needs::device, packages},
        {"remove", "<package>", "remove a package and its files, then respring a booted device", "", Needs::device, remove},
        {"help", "[<command>]", "this help, or a command's", "", Needs::nothing, helpCommand},
    };
    return all;
}

// An exact, case-sensitive match; null when there is none, which callers must test before use.
const Command* findCommand(const std::string& name) {
    for (const auto& c : commands())
        if (name == c.name) return &c;
    return nullptr;
}

int helpCommand(Context&, const Args& args) {
    if (args.size() > 1) throw UsageError("usage: simdevice help [<command>]");
    const std::string text = SimDeviceCommand::help(args.empty() ? "" : args[0]);
    // An empty text means an unknown name. With no argument, or an empty one, `help` returns the
    // general text, which is not empty, so `args[0]` exists whenever this line throws.
    if (text.empty()) throw UsageError("unknown command: " + quoted(args[0]) + " (see simdevice help)");
    std::cout << text;
    return 0;
}

std::string defaultDataDir() {
    // A relative or empty XDG_DATA_HOME is skipped and HOME is tried instead. With
    // XDG_DATA_HOME=/data the result is /data/simdevice; with only HOME=/home/u it is
    // /home/u/.local/share/simdevice. A relative HOME is refused like a missing one, so the result
    // does not depend on the current directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return std::string(xdg) + "/simdevice";
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/')
        throw std::runtime_error("no default device: neither XDG_DATA_HOME nor HOME is set; use --device DIR");
    return std::string(home) + "/.local/share/simdevice";
}

std::string absolute(const std::string& path) {
    // Every message and report names the device: it must be text.
    if (!ns::Utf8::isValid(path)) throw std::runtime_error("the device's path is not valid UTF-8");
    std::error_code ec;
    fs::path p = fs::absolute(path, ec);
    if (ec) throw std::runtime_error("invalid device path " + quoted(path));
    // The weak form resolves links in the part of the path that exists and accepts a remainder
    // that does not, as `create` needs for a folder yet to be made. It also gives the canonical
    // root that `SimDevice` requires, so different spellings of one folder lead to the same root.
    p = fs::weakly_canonical(p, ec);
    if (ec) throw std::runtime_error("invalid device path " + quoted(path) + ": " + ec.message());
    // Normalising can leave a trailing slash, so /a/b/ would differ from /a/b. The caller's loop
    // strips it but keeps a lone "/".
    std::string s = p.string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

} // namespace

std::string SimDeviceCommand::help(const std::string& name) {
    if (name.empty()) {
        std::string out = "usage: simdevice [--device DIR] <command> [arguments]\n"
                          "       simdevice help [<command>] | <command> --help | --version\n\ncommands:\n";
        for (const auto& c : commands()) {
            std::string head = std::string("  ") + c.name;
            // Pads the names so the summaries line up at column 14: "  boot" grows from 6
            // characters to 14. A name of twelve or more characters overruns the column but still
            // gets one space after it.
            head.resize(std::max<size_t>(head.size() + 1, 14), ' ');
            out += head + c.summary + "\n";
        }
        out += "\nThe device is DIR, else $SIMDEVICE_DEVICE, else $XDG_DATA_HOME/simdevice/default\n"
               "(~/.local/share/simdevice/default), made on first use. Every command prints JSON; an error is\n"
               "one line on standard error and a non-zero exit status (2 for a malformed command line).\n";
        return out;
    }
    const Command* c = findCommand(name);
    // An unknown name gives an empty string, not an exception; `helpCommand` turns that into its
    // usage error.
    if (!c) return {};
    std::string out = std::string("usage: simdevice ") + c->name + (*c->synopsis ? " " : "") + c->synopsis + "\n" + c->summary +
                      "\n" + c->details;
    if (name == "create") {
        // Each model with the releases made for it: only devices that existed can be made.
        out += "models and their system versions:\n";
        for (const auto& m : ui::DeviceModel::all()) {
            out += "  " + m.identifier + "  " + m.name + ", " + std::to_string(int(m.points.width)) + "x" +
                   std::to_string(int(m.points.height)) + " points at " + std::to_string(int(m.scale)) + "x" +
                   (m.homeButton ? ", Home button" : "") + "; " + SystemReleases::rangeFor(m.identifier) + ":";
            // Starting past the limit makes the first version open an indented line of its own.
            size_t column = 80;
            for (const auto& r : SystemReleases::forModel(m.identifier)) {
                // Wraps before a version that would pass column 78. For versions as long as
                // 14.4.1, each takes 7 columns with its space: ten bring the column from 3 to 73,
                // and the eleventh would reach 80, so it starts a new line. Both expressions
                // joined by the comma belong to the `if`.
                if (column + std::string(r.version).size() + 1 > 78) out += "\n   ", column = 3;
                out += std::string(" ") + r.version;
                column += std::string(r.version).size() + 1;
            }
            out += "\n";
        }
    }
    return out;
}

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
        // Reads only the options ahead of the command; the first other word ends the loop. For
        // `--device /d boot --port 0`, `path` becomes /d and `i` stops at 2, leaving `--port 0` to
        // `boot`. A `--device` after the command goes to its handler, and a repeated one here
        // replaces the earlier path.
        for (; i < all.size(); ++i) {
            const std::string& a = all[i];
            if (a == "--device") {
                if (i + 1 >= all.size() || all[i + 1].empty()) throw UsageError("--device needs a directory");
                path = all[++i];
            } else if (a.rfind("--device=", 0) == 0) {
                // Empty is a mistake (an unset variable in a script), never the default device.
                path = a.substr(9);
                if (path.empty()) throw UsageError("--device needs a directory");
            } else if (a == "--help" || a == "-h") {
                std::cout << help();
                return 0;
            } else if (a == "--version") {
                std::cout << "simdevice " << SIM_VERSION << "\n";
                return 0;
            } else {
                break;
            }
        }
        if (i >= all.size()) throw UsageError("no command given (see simdevice help)");
        const Command* command = findCommand(all[i]);
        // Known before anything else happens: a typo makes no device.
        if (!command) throw UsageError("unknown command: " + quoted(all[i]) + " (see simdevice help)");
        const Args args(all.begin() + static_cast<long>(i) + 1, all.end());
        // Answered before any path is worked out, so a command's help needs neither a device nor
        // HOME. Only the first word after the command is looked at.
        if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
            std::cout << help(command->name);
            return 0;
        }

        Context context;
        if (command->needs == Needs::nothing) {
            // The data folder is looked up for `list` alone, because the lookup throws when no
            // home folder is known and `help` must still work then.
            if (command->run == list) context.dataDir = defaultDataDir();
            return command->run(context, args);
        }
        // An empty SIMDEVICE_DEVICE counts as unset, and an explicit `--device` takes precedence
        // over it.
        if (path.empty())
            if (const char* env = std::getenv("SIMDEVICE_DEVICE"); env && *env) path = env;
        context.needs = command->needs;
        // Must follow the environment lookup: a path from either source makes the device a named
        // one, which is not created on first use, even if it happens to be the default folder.
        context.isDefault = path.empty();
        // `defaultDataDir` runs only when no path was given, so a named device works without HOME.
        context.sim.emplace(absolute(context.isDefault ? defaultDataDir() + "/default" : path));
        return command->run(context, args);
    } catch (const UsageError& e) {
        // This handler must come before the general one: `UsageError` is also a `std::exception`,
        // and the first match wins, so in the other order malformed command lines would end with
        // 1.
        return fail(e, 2);
    } catch (const std::exception& e) {
        return fail(e, 1);
    }
}

int SimDeviceCommand::main(int argc, char** argv) {
    // Without this, writing to a socket or pipe whose reader has gone would kill the program
    // silently. Ignored, the write fails with EPIPE and can be handled as an error. Programs
    // started from here inherit the setting unless they change it.
    std::signal(SIGPIPE, SIG_IGN);
    return run(std::vector<std::string>(argv + 1, argv + argc));
}

} // namespace sim
