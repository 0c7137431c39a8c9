/*
 * Turns a `simdevice` command line into calls on one SimDevice, or on the devices of the data
 * folder. run() splits the words into its own options, a command name and that command's
 * arguments, finds the command in the commands() table and calls its handler with a Context. The
 * handler parses its words, reaches the device through Context::device() and returns the exit
 * status, after printing a JSON report or plain text. Handlers report failure by throwing; run()
 * makes one line on standard error of it, with status 2 for a UsageError and 1 for other standard
 * exceptions. A table row's `needs` decides whether Context::sim is set and whether a missing
 * default device is made, so it must match what the handler does.
 */
#include "SimDeviceCommand.h"

#include "CommandOptions.h"
#include "sim/control/ControlProtocol.h"
#include "sim/device/DeviceProcesses.h"
#include "DisplayCommands.h"
#include "KnownLocales.h"
#include "sim/device/MessageText.h"
#include "SimDevice.h"
#include "uikit/DeviceModel.h"
#include "SystemReleases.h"
#include "sim/screen/ScreenConfig.h"

#include "foundation/Utf8.h"
#include "sim/simdevice/BuildPaths.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <thread>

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
    // Context::sim stays empty for these, so their handlers must not call Context::device().
    nothing,  // no device (help, list)
    // Context::device() hands the device over without asking whether it exists;
    // SimDevice::create() is the one to refuse a root that is taken.
    newDevice, // create: there must be none yet
    existing, // an existing device; never made on first use (erase, delete)
    device,   // a device, the default one made on first use
};

// What run() hands to a handler. It lives for one command, and a handler may change it: create
// puts another device in `sim` when it is given a NAME.
struct Context {
    // Empty for Needs::nothing; otherwise run() has set it before the handler starts, whether or
    // not the device exists on disk.
    std::optional<SimDevice> sim;
    Needs needs = Needs::nothing;
    // True only when neither --device nor SIMDEVICE_DEVICE chose the device. Only such a device is
    // made on first use, and only with it do "all" and create's NAME apply.
    bool isDefault = false;
    std::string dataDir; // the folder of the default device and its siblings

    // The command's device, once its arguments are read: a malformed command line makes no
    // device, not even the default one.
    SimDevice& device() {
        // Needs a filled `sim`: the optional is dereferenced without a test, which holds for every
        // command whose `needs` is not Needs::nothing.
        SimDevice& d = *sim;
        if (needs == Needs::newDevice || d.exists()) return d;
        // Only the default device may come into being unasked. A mistyped --device must fail
        // instead of making a device, and erase or delete would otherwise make one just to reset
        // or remove it.
        if (!isDefault || needs == Needs::existing) throw std::runtime_error("no such device: " + d.root());
        // Goes to standard error so that standard output holds nothing but the command's own
        // report.
        std::cerr << "simdevice: creating the default device at " << d.root() << "\n";
        d.create(DeviceOptions{});
        return d;
    }
};

// One row of the command table, used both to run a command and to print its help. The texts are
// string literals, so the pointers stay valid for the whole run.
struct Command {
    const char* name;
    const char* synopsis; // the arguments
    const char* summary;  // one line
    const char* details;  // the rest of its help, "" when the summary says it all
    Needs needs;
    // Gets the words after the command's name, without simdevice's own options but with any "--"
    // among them. Its result is the process's exit status.
    int (*run)(Context&, const Args&);
};

std::string quoted(const std::string& text) { return MessageText::quoted(text); }

// Indents by two and leaves non-ASCII text unescaped. With the `replace` handler a string that is
// not valid UTF-8 is printed with replacement characters; the default handler would throw and lose
// the whole report.
void printJson(const json& j) { std::cout << j.dump(2, ' ', false, json::error_handler_t::replace) << "\n"; }

// Expects the words left over once the options are parsed out, and names only the first of them in
// the error.
void noArgs(const std::string& command, const Args& args) {
    if (!args.empty()) throw UsageError(command + " takes no arguments (got " + quoted(args[0]) + ")");
}

// A malformed command line from the display's commands is a usage error too.
template <class F> auto usage(F&& run) {
    // Gives back whatever the callable returns and lets every other exception pass unchanged, so a
    // failure of the device itself keeps exit status 1.
    try {
        return run();
    } catch (const std::invalid_argument& e) {
        // Without this translation the invalid_argument would reach run()'s handler for
        // std::exception and exit with 1 instead of 2.
        throw UsageError(e.what());
    }
}

// The command's options wherever they stand, and its other words (see CommandOptions).
CommandOptions parse(const std::string& command, const Args& args, std::vector<CommandOptions::Option> options = {}) {
    return usage([&] { return CommandOptions(command, args, std::move(options)); });
}

// The command's words, none of them an option; exactly count of them, else the usage line.
Args words(const std::string& command, const Args& args, size_t count, const std::string& synopsis) {
    // No option is declared here, so this suits only commands that take plain words.
    Args w = parse(command, args).arguments();
    // The synopsis is appended as it is and so brings its own leading space: "open" with "
    // <bundle-id>" gives "usage: simdevice open <bundle-id>".
    if (w.size() != count) throw UsageError("usage: simdevice " + command + synopsis);
    return w;
}

// A device's name in the data folder: one path component of text, not hidden.
bool isDeviceName(const std::string& name) {
    // The limit of 64 counts bytes, not characters. Refusing a leading dot also rules out "." and
    // "..", which would lead out of the device's own folder.
    if (name.empty() || name.size() > 64 || name[0] == '.' || name[0] == '-') return false;
    // The bytes are read as unsigned char because a signed char would make each byte of a
    // non-ASCII letter negative, so below 0x20, and names such as "Büro" would be refused.
    for (unsigned char ch : name)
        if (ch == '/' || ch < 0x20 || ch == 0x7f) return false;
    return true;
}

// Every device in the data folder, for the commands given "all".
std::vector<SimDevice> allDevices(const Context& c) {
    std::vector<SimDevice> out;
    // Each entry's "device" value becomes the root of a SimDevice. The result is a snapshot:
    // devices made or deleted afterwards do not change it.
    for (const auto& d : SimDevice::list(c.dataDir)) out.emplace_back(d["device"].get<std::string>());
    return out;
}

// "all" in place of the device: only without --device, and alone.
bool forAll(const Context& c, const std::string& command, const Args& args) {
    // Returns false when no word is given, which tells the caller to act on its one device, and
    // true for "all". Any other word throws, so the caller has no arguments left to check.
    const Args w = parse(command, args).arguments();
    if (w.empty()) return false;
    if (w.size() != 1 || w[0] != "all") throw UsageError("usage: simdevice " + command + " [all]");
    // A device chosen through SIMDEVICE_DEVICE is refused here as well, since isDefault is false
    // for it too. Past this test dataDir is known to be set, because run() fills it for the
    // default device.
    if (!c.isDefault) throw UsageError(command + " all: every device of the data folder; give no --device");
    return true;
}

// For erase all and delete all: none of the devices may be booted, else nothing is touched.
void requireNoneBooted(const std::vector<SimDevice>& devices, const std::string& command) {
    // Collects the folder names of all booted devices before failing, so one message lists
    // everything that has to be shut down, for example "a, b".
    std::string booted;
    for (const auto& d : devices)
        if (d.booted()) booted += (booted.empty() ? "" : ", ") + fs::path(d.root()).filename().string();
    if (!booted.empty()) throw std::runtime_error(command + " all: shut these devices down first: " + booted);
}

// Checks the words, the appearance and the locale before it touches the device, so a value refused
// by these checks leaves nothing behind on disk.
int create(Context& c, const Args& args) {
    // The flag `true` marks an option that takes a value; the two debug options are plain
    // switches, read with has() instead of value().
    const CommandOptions opts = parse("create", args,
                                      {{"--system-version", true}, {"--appearance", true}, {"--locale", true}, {"--model", true},
                                       {"--layout", true}, {"--debug-client"}, {"--debug-server"}});
    // Starts from the defaults of DeviceOptions. Each value_or() below falls back to the field's
    // own present value, so an option left out keeps its default and the defaults are not repeated
    // here.
    DeviceOptions o;
    o.systemVersion = opts.value("--system-version").value_or(o.systemVersion);
    o.locale = opts.value("--locale").value_or(o.locale);
    o.model = opts.value("--model").value_or(o.model);
    o.layoutFile = opts.value("--layout").value_or("");
    o.debugClient = opts.has("--debug-client");
    o.debugServer = opts.has("--debug-server");
    const std::optional<std::string> appearance = opts.value("--appearance");
    if (opts.arguments().size() > 1) throw UsageError("usage: simdevice create [NAME] [options] (see simdevice help create)");
    if (opts.arguments().size() == 1) {
        const std::string& name = opts.arguments()[0];
        // isDefault is also false when SIMDEVICE_DEVICE is set, so a NAME together with that
        // variable is refused in the same way.
        if (!c.isDefault) throw UsageError("create: give the device a NAME or a --device, not both");
        if (!isDeviceName(name))
            throw UsageError("create: " + quoted(name) + " is no device name (one word of the data folder, no \"/\", not hidden)");
        // Replaces the default device that run() prepared. isDeviceName() has ruled out a "/", so
        // the new root lies directly inside dataDir, where `--device NAME` looks for it later.
        c.sim.emplace(c.dataDir + "/" + name);
    }
    // Checked ahead of create() although it is applied after it: a wrong value must be found while
    // there is still no device.
    if (appearance) usage([&] { DisplayCommands::checkAppearance(*appearance); return 0; });
    // The locales the platform's own ICU data knows, as the Settings app offers them.
    if (opts.has("--locale") && !KnownLocales::contains(o.locale))
        throw std::runtime_error("create: unknown locale " + MessageText::quoted(o.locale) + ": ICU has no such locale (" +
                                 KnownLocales::examples() + ", ...)");
    json made = c.device().create(o);
    // The appearance is not part of DeviceOptions as filled here; it is written into the finished
    // device, so this has to follow create(), and is then added to the report.
    if (appearance) {
        DisplayCommands::setAppearance(c.device(), *appearance);
        made["appearance"] = *appearance;
    }
    printJson(made);
    return 0;
}

// An empty word list asks for the present appearance and a word sets it. The handler's result is
// the exit status, and an invalid_argument it throws ends as a usage error.
int appearance(Context& c, const Args& args) {
    const Args w = parse("appearance", args).arguments();
    return usage([&] { return DisplayCommands::appearance(c.device(), w); });
}

int statusBar(Context& c, const Args& args) {
    const CommandOptions opts = parse("status-bar", args,
                                      {{"--time", true}, {"--battery-level", true}, {"--battery-state", true},
                                       {"--wifi-bars", true}, {"--cellular-bars", true}, {"--clear"}});
    // Stray words are refused here, before c.device() can make the default device. What the
    // options' values may be is left to DisplayCommands::statusBar().
    if (!opts.arguments().empty()) throw UsageError("status-bar takes only options (got " + quoted(opts.arguments()[0]) + ")");
    return usage([&] { return DisplayCommands::statusBar(c.device(), opts); });
}

int boot(Context& c, const Args& args) {
    const CommandOptions opts = parse("boot", args, {{"--port", true}, {"--host", true}});
    if (!opts.arguments().empty()) throw UsageError("boot takes only --port and --host (got " + quoted(opts.arguments()[0]) + ")");
    // Stays empty when neither option is given. That matters for a device that already runs,
    // because SimDevice::boot() takes any screen address given to it then as an error.
    std::optional<screen::ScreenConfig> config;
    try {
        Args screenArgs;
        // Builds the flag-and-value list that ScreenConfig reads, from the options that were
        // given: `boot --port 0` yields the two words "--port" and "0", and a missing --host adds
        // nothing.
        for (const char* o : {"--port", "--host"})
            if (auto v = opts.value(o)) screenArgs.insert(screenArgs.end(), {o, *v});
        if (opts.any()) config = screen::ScreenConfig::fromArguments(screenArgs);
    } catch (const screen::ConfigError& e) {
        // Caught this early, a bad port or host counts as a malformed command line and exits with
        // 2. It also comes before c.device(), so no default device is made for it.
        throw UsageError(e.what());
    }
    // Blocks until the home screen answers and the screen is served, or throws, so the report
    // below can state "booted" as true.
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
    // Unlike erase and delete, this does not ask first whether devices are booted: stopping them
    // is the point, and one that was not running just reports "wasBooted" as false.
    if (forAll(c, "shutdown", args)) {
        json all = json::array();
        // The devices are stopped one after another, and the array is printed only after the last,
        // so a failure on the way gives an error and no partial JSON.
        for (auto& d : allDevices(c)) all.push_back({{"device", d.root()}, {"booted", false}, {"wasBooted", d.shutdown()}});
        printJson(all);
        return 0;
    }
    const bool was = c.device().shutdown();
    printJson({{"device", c.device().root()}, {"booted", false}, {"wasBooted", was}});
    return 0;
}

int respring(Context& c, const Args& args) {
    noArgs("respring", parse("respring", args).arguments());
    // respring() returns once the new home screen answers, so the pid printed is the new
    // process's.
    printJson({{"device", c.device().root()}, {"springBoardPid", c.device().respring()}});
    return 0;
}

int status(Context& c, const Args& args) {
    noArgs("status", parse("status", args).arguments());
    printJson(c.device().status());
    return 0;
}

int list(Context& c, const Args& args) {
    // -j as simctl takes it: the list is JSON either way.
    noArgs("list", parse("list", args, {{"--json", false, "-j"}}).arguments());
    // Reads only dataDir, which run() fills for this one command among those marked
    // Needs::nothing.
    printJson(SimDevice::list(c.dataDir));
    return 0;
}

int erase(Context& c, const Args& args) {
    if (forAll(c, "erase", args)) {
        auto devices = allDevices(c);
        // All devices are checked before the first one is erased. The same vector is used for the
        // check and the loop, so nothing is erased that was not checked.
        requireNoneBooted(devices, "erase");
        json all = json::array();
        for (auto& d : devices) all.push_back(d.erase());
        printJson(all);
        return 0;
    }
    printJson(c.device().erase());
    return 0;
}

int deleteDevice(Context& c, const Args& args) {
    if (forAll(c, "delete", args)) {
        auto devices = allDevices(c);
        requireNoneBooted(devices, "delete");
        json all = json::array();
        for (auto& d : devices) {
            d.deleteDevice();
            // root() is a string held by the SimDevice object and can still be read after the
            // directory is gone.
            all.push_back({{"device", d.root()}, {"deleted", true}});
        }
        printJson(all);
        return 0;
    }
    // Keeps the reference for the report. Calling c.device() again after the deletion would find
    // no device and throw "no such device", although the delete had worked.
    SimDevice& device = c.device();
    device.deleteDevice();
    printJson({{"device", device.root()}, {"deleted", true}});
    return 0;
}

// Commands the home screen answers over its control socket, each word of the command line in
// turn given as a string under the argument's name.
int forward(Context& c, const char* name, const char* command, std::initializer_list<const char*> arguments,
            const char* synopsis, const Args& args) {
    // The number of argument names is also the number of words required. The words are checked
    // before c.device() is called, so a wrong count makes no default device.
    const Args w = words(name, args, arguments.size(), synopsis);
    json request = json::object();
    size_t i = 0;
    // The index cannot run past the end, since words() returned exactly as many words as there are
    // names. For `tap-menu Copy`, w[0] is "Copy" and goes under A::title.
    for (const char* a : arguments) request[a] = w[i++];
    printJson(c.device().call(ControlProtocol::Process::springBoard, ControlProtocol::request(command, std::move(request))));
    return 0;
}

using C = ControlProtocol::Command;
using A = ControlProtocol::Argument;

// These five handlers differ only in the protocol command and the name each word is sent under.
// The spelling given as second argument is used in usage errors and should match the table's.
int screenCommand(Context& c, const Args& a) { return forward(c, "screen", C::screen, {}, "", a); }
int longPress(Context& c, const Args& a) { return forward(c, "long-press", C::longPress, {A::target}, " <icon>", a); }
int tapMenu(Context& c, const Args& a) { return forward(c, "tap-menu", C::tapMenu, {A::title}, " <title>", a); }
int press(Context& c, const Args& a) { return forward(c, "press", C::press, {A::title}, " <title>", a); }
int type(Context& c, const Args& a) { return forward(c, "type", C::type, {A::text}, " <text>", a); }

// The screen's own input, as the page sends it.
int tap(Context& c, const Args& all) {
    const Args args = parse("tap", all).arguments();
    if (args.size() > 1) throw UsageError("usage: simdevice tap [<icon>]");
    // An event without a target is a tap on the background, so the key is added only when an icon
    // was named.
    json event{{"kind", "tap"}};
    if (!args.empty()) event[A::target] = args[0];
    printJson(c.device().input(event));
    return 0;
}

int swipe(Context& c, const Args& all) {
    const Args args = parse("swipe", all).arguments();
    // The direction is passed on word for word, so everything but the two exact spellings is
    // stopped here.
    if (args.size() != 1 || (args[0] != "left" && args[0] != "right")) throw UsageError("usage: simdevice swipe left|right");
    printJson(c.device().input({{"kind", "swipe"}, {"direction", args[0]}}));
    return 0;
}

int home(Context& c, const Args& args) {
    noArgs("home", parse("home", args).arguments());
    printJson(c.device().input({{"kind", "home"}}));
    return 0;
}

// Opens an app as its icon would. An app that opens nothing (only the Settings app has a screen
// on this device) is an error, as the platform's tool fails to launch an app it cannot run.
json openApp(Context& c, const std::string& bundleId) {
    json r = c.device().input({{"kind", "open-app"}, {"bundleId", bundleId}});
    // A reply that is no object, or has no "result", becomes a JSON null that the next test
    // rejects. The expression yields a copy, and the const reference keeps that copy alive to the
    // end of the function.
    const json& result = r.is_object() && r.contains("result") ? r["result"] : json();
    // is_object() has to come first because value() throws on anything that is not an object. A
    // missing "opened" counts as not opened.
    if (!result.is_object() || !result.value("opened", false))
        throw std::runtime_error(bundleId + " opens nothing on this device: only the Settings app (com.apple.Preferences) has a screen");
    return r;
}

int open(Context& c, const Args& args) {
    printJson(openApp(c, words("open", args, 1, " <bundle-id>")[0]));
    return 0;
}

int launch(Context& c, const Args& args) {
    // Takes the same path as open; only the command name in the usage line differs.
    printJson(openApp(c, words("launch", args, 1, " <bundle-id>")[0]));
    return 0;
}

// Ends a running app. Only the Settings app runs as a process of its own on this device.
int terminate(Context& c, const Args& args) {
    using namespace std::chrono_literals;
    const std::string bundleId = words("terminate", args, 1, " <bundle-id>")[0];
    SimDevice& device = c.device();
    // Tested on its own so that a device that is down is reported as such, and not as an app that
    // is not running.
    if (!device.booted()) throw std::runtime_error("the device is not booted: " + device.root());
    const DeviceProcesses processes(device.layout());
    // signal() yields the pid it signalled, and 0 is read as nothing to end. Any other bundle id
    // gets 0 without a signal being sent, and so ends in the same "not running" error.
    const pid_t pid = bundleId == "com.apple.Preferences" ? processes.signal(ControlProtocol::Process::settings, SIGTERM) : 0;
    if (pid == 0) throw std::runtime_error("terminate: found nothing to terminate: " + bundleId + " is not running");
    // Uses the steady clock, so setting the system's time during the wait neither shortens nor
    // lengthens the ten seconds.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (processes.isDeviceProcess(pid, ControlProtocol::Process::settings) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    // Asks about the process again instead of testing the clock, so an app that ends just as the
    // time runs out still counts as terminated.
    if (processes.isDeviceProcess(pid, ControlProtocol::Process::settings))
        throw std::runtime_error("terminate: " + bundleId + " (pid " + std::to_string(pid) + ") did not end in 10 s");
    printJson({{"device", device.root()}, {"bundleId", bundleId}, {"terminated", true}, {"pid", pid}});
    return 0;
}

// %XX escapes of a URL's part; a malformed escape is kept as it is.
std::string percentDecoded(const std::string& text) {
    // In "More%20options" the "%" is followed by "20", which is 32 in base 16, a space. Skipping
    // two more characters then lands the loop on the "o". A "+" is not turned into a space.
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // The test i + 2 < size keeps both digits inside the text, so a "%" or "%4" at the end is
        // copied unchanged. The casts are needed because isxdigit() is undefined for negative
        // values.
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            // stoi() cannot throw here: both characters are known to be hex digits, and two of
            // them give at most 255, which fits one byte.
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The URL schemes the device's stock apps answer to.
std::optional<std::string> appForScheme(const std::string& scheme) {
    static const std::pair<const char*, const char*> schemes[] = {
        {"http", "com.apple.mobilesafari"},   {"https", "com.apple.mobilesafari"},  {"maps", "com.apple.Maps"},
        {"tel", "com.apple.mobilephone"},     {"sms", "com.apple.MobileSMS"},       {"mailto", "com.apple.mobilemail"},
        {"message", "com.apple.mobilemail"},  {"music", "com.apple.Music"},         {"podcasts", "com.apple.podcasts"},
        {"itms-apps", "com.apple.AppStore"},  {"calshow", "com.apple.mobilecal"},   {"mobilenotes", "com.apple.mobilenotes"},
        {"x-apple-reminderkit", "com.apple.reminders"}, {"photos-redirect", "com.apple.mobileslideshow"},
        {"clock-alarm", "com.apple.mobiletimer"}, {"weather", "com.apple.weather"}, {"stocks", "com.apple.stocks"},
        {"x-apple-health", "com.apple.Health"}, {"findmy", "com.apple.findmy"}, {"voicememos", "com.apple.VoiceMemos"},
    };
    // Compares exactly, so the caller must pass the scheme in lower case, as openUrl() does.
    for (const auto& [s, app] : schemes)
        if (scheme == s) return app;
    return std::nullopt;
}

// A URL as the device opens it: prefs:root=<entry>[&path=<row>/<row>] opens the Settings app on
// that entry's pane (and the rows' panes), an app's URL opens the app.
int openUrl(Context& c, const Args& args) {
    const std::string url = words("openurl", args, 1, " <url>")[0];
    const size_t colon = url.find(':');
    // A text without a colon gives an empty scheme, which the check below turns into a usage
    // error. Past that check `colon` is a real position.
    std::string scheme = colon == std::string::npos ? "" : url.substr(0, colon);
    // Schemes are matched without regard to case, so "HTTPS:" finds the same app as "https:". The
    // character check below relies on this and lists only small letters.
    for (auto& ch : scheme) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (scheme.empty() || scheme.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789+.-") != std::string::npos)
        throw UsageError("openurl: " + quoted(url) + " is no URL (scheme:...)");
    if (scheme == "prefs" || scheme == "app-prefs") {
        std::vector<std::string> rows;
        // Walks the parts between "&" signs. In "prefs:root=Corbelle&path=More%20options" the
        // first part starts at 6 and ends at 19, the second runs from 20 to the end at 39, and
        // `at` becomes 40, which stops the loop. The rows are then "Corbelle" and "More options".
        for (size_t at = colon + 1; at <= url.size();) {
            // find() gives npos for the last part, and min() turns that into the end of the text.
            const size_t end = std::min(url.find('&', at), url.size());
            const std::string part = url.substr(at, end - at);
            // The entry goes to the front because openSettings() takes it first and its rows after
            // it; so "path=" may also stand before "root=". Parts with other names are ignored.
            if (part.rfind("root=", 0) == 0) rows.insert(rows.begin(), percentDecoded(part.substr(5)));
            else if (part.rfind("path=", 0) == 0) {
                const std::string path = part.substr(5);
                for (size_t p = 0; p <= path.size();) {
                    // The path is split while still encoded and each piece is decoded afterwards.
                    // A "%2F" therefore stays a slash inside a row's title instead of starting a
                    // new row.
                    const size_t slash = std::min(path.find('/', p), path.size());
                    // Empty pieces are dropped, so a doubled, leading or trailing slash adds no
                    // nameless row.
                    if (slash > p) rows.push_back(percentDecoded(path.substr(p, slash - p)));
                    // After the last piece this is one past the path's length, which ends the
                    // loop.
                    p = slash + 1;
                }
            }
            at = end + 1;
        }
        // Reached for a bare "prefs:", whose single part is empty and adds no row.
        if (rows.empty()) throw UsageError("openurl: " + quoted(url) + " names no pane (prefs:root=<entry>)");
        printJson(c.device().openSettings(rows));
        return 0;
    }
    const auto app = appForScheme(scheme);
    if (!app) throw std::runtime_error("openurl: no app on the device opens " + scheme + ": URLs");
    json r = openApp(c, *app);
    // openApp() throws unless the reply is an object, so a key can be added to it here.
    r["url"] = url;
    printJson(r);
    return 0;
}

int screenshot(Context& c, const Args& args) {
    printJson(c.device().screenshot(words("screenshot", args, 1, " FILE.png")[0]));
    return 0;
}

// The device's tool reads its own arguments; a "--" (which kept simdevice's options off the words
// after it) is not one of them.
int defaults(Context& c, const Args& args) {
    Args toolArgs = args;
    // Removes just the first "--"; a later one is passed on to the tool as an argument.
    if (auto dashes = std::find(toolArgs.begin(), toolArgs.end(), "--"); dashes != toolArgs.end()) toolArgs.erase(dashes);
    // The tool writes straight to standard output and its exit status becomes simdevice's, so a
    // status here need not follow the 1 and 2 used elsewhere. The words skip parse() because
    // dashed words such as -string are the tool's.
    return c.device().runDefaults(toolArgs);
}

int settings(Context& c, const Args& all) {
    using P = ControlProtocol::Process;
    const Args args = parse("settings", all).arguments();
    const std::string sub = args.empty() ? "" : args[0];
    // With no words the offset is 0, since begin() + 1 would point past the end of an empty
    // vector.
    const Args rest(args.begin() + (args.empty() ? 0 : 1), args.end());
    // The pane's commands bring the Settings app up on the Corbelle pane when it is not running,
    // as `settings open` would.
    auto ensureRunning = [&] {
        SimDevice& device = c.device();
        // Does nothing on a device that is not booted and leaves the error to the request that
        // follows. An empty row list opens the default pane, and an app that already runs keeps
        // the pane it shows.
        if (device.booted() && DeviceProcesses(device.layout()).runningPid(P::settings) == 0) device.openSettings({});
    };
    auto call = [&](const char* command, std::initializer_list<const char*> arguments, const char* synopsis) {
        // Counts the words before anything starts, so a malformed command does not bring up the
        // Settings app.
        if (rest.size() != arguments.size()) throw UsageError(std::string("usage: simdevice settings ") + sub + synopsis);
        // Scrolling and going back act on a pane that is already open, so they do not start the
        // app. The command is wrapped in a string to compare the text; comparing two char pointers
        // would compare addresses.
        if (std::string(command) != C::settingsScroll && std::string(command) != C::settingsBack) ensureRunning();
        json request = json::object();
        size_t i = 0;
        // Every value is sent as a string, the scroll offset and the value of `set` included, just
        // as typed.
        for (const char* a : arguments) request[a] = rest[i++];
        printJson(c.device().call(P::settings, ControlProtocol::request(command, std::move(request))));
        return 0;
    };
    // printJson() returns nothing, so the comma supplies the exit status 0.
    if (sub == "open") return printJson(c.device().openSettings(rest)), 0;
    if (sub == "show") return call(C::settingsShow, {}, "");
    if (sub == "set") return call(C::settingsSet, {A::key, A::value}, " <key> <value>");
    if (sub == "scroll") return call(C::settingsScroll, {A::y}, " <y>");
    if (sub == "back") return call(C::settingsBack, {}, "");
    if (sub == "tap") {
        if (rest.size() != 1) throw UsageError("usage: simdevice settings tap <title>");
        ensureRunning();
        // Goes through settingsTap() and not through the shared `call`, because a tap may restart
        // the home screen and then has to wait for the new one.
        printJson(c.device().settingsTap(rest[0]));
        return 0;
    }
    // Both a missing and an unknown subcommand end here as usage errors, before any device is
    // touched.
    throw UsageError(sub.empty() ? "usage: simdevice settings open|show|set|scroll|tap|back (see simdevice help settings)"
                                 : "unknown settings command: " + quoted(sub) + " (see simdevice help settings)");
}

// A process's log, or every log of the device (each under a "==> name <==" heading).
int log(Context& c, const Args& args) {
    const CommandOptions opts = parse("log", args, {{"--follow", false, "-f"}, {"--json"}});
    const bool follow = opts.has("--follow"), asJson = opts.has("--json");
    const Args& processes = opts.arguments();
    if (processes.size() > 1) throw UsageError("usage: simdevice log [--follow] [--json] [<process>]");
    const DeviceLog log = c.device().log();
    if (follow) {
        // A wrong process name is refused before the stream starts. With no name given the loop
        // does nothing and follow() gets an empty list.
        for (const auto& p : processes) DeviceLog::requireProcess(p);
        std::cout.flush();
        // Streams until it is interrupted; the code below it serves the plain listing without
        // --follow.
        log.follow(processes, std::cout, asJson);
    }
    if (!processes.empty()) {
        log.write(processes[0], std::cout, asJson);
        return 0;
    }
    for (const auto& name : log.processes()) {
        // The headings are left out with --json, because a "==>" line between the entries would
        // not be JSON.
        if (!asJson) std::cout << "==> " << name << " <==\n";
        log.write(name, std::cout, asJson);
    }
    return 0;
}

// The live instances of every class of a process that serves a control socket.
int heap(Context& c, const Args& args) {
    using P = ControlProtocol::Process;
    const std::string process = words("heap", args, 1, " <process>")[0];
    // Checked before c.device(), so a mistyped process neither makes the default device nor sends
    // a request.
    if (process != P::springBoard && process != P::settings && process != P::backboardd)
        throw UsageError("heap: no such process on the device: " + quoted(process) + " (SpringBoard, Preferences, backboardd)");
    printJson(c.device().call(process, ControlProtocol::request(ControlProtocol::Command::heap)));
    return 0;
}

int install(Context& c, const Args& args) {
    printJson(c.device().installPackage(words("install", args, 1, " FILE.deb")[0]));
    return 0;
}

int packages(Context& c, const Args& args) {
    noArgs("packages", parse("packages", args).arguments());
    printJson(c.device().packages());
    return 0;
}

int remove(Context& c, const Args& args) {
    printJson(c.device().removePackage(words("remove", args, 1, " <package>")[0]));
    return 0;
}

// Declared ahead because the table refers to this handler, while the handler reads the table
// through SimDeviceCommand::help().
int helpCommand(Context&, const Args& args);

// Every command and its help, in the order `simdevice help` shows them.
const std::vector<Command>& commands() {
    // Built on the first call and unchanged from then on. findCommand() hands out pointers into
    // this vector, so nothing may be added to or removed from it at run time.
    static const std::vector<Command> all = {
        {"create", "[NAME] [--system-version V] [--locale L] [--model M] [--appearance A] [--layout FILE] [--debug-client] [--debug-server]",
         "make a new device (default 14.4.1, en_US, iphone-12) with the deliverables' package installed",
         "  NAME                the device's name in the data folder (then --device NAME finds it)\n"
         "  --system-version V  a release made for the model (see the list below)\n"
         "  --locale L          AppleLocale, and AppleLanguages from its language: a locale of ICU's (en_US, ar_SA, ...)\n"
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
        {"shutdown", "[all]", "stop the device's processes (all: of every device in the data folder)", "", Needs::device, shutdown},
        {"respring", "", "restart the home screen; returns when the new one answers", "", Needs::device, respring},
        {"status", "", "processes, pids, injected libraries, replaced methods, the screen's address", "", Needs::device, status},
        {"list", "[-j]", "the devices in the data folder: name, version, model, booted, screen (JSON, also with -j)", "",
         Needs::nothing, list},
        {"erase", "[all]", "back to the stock layout, settings and packages, keeping version, locale and model (not booted)",
         "  all                 every device in the data folder; none may be booted\n", Needs::existing, erase},
        {"delete", "[all]", "remove the device and its folder (not booted)",
         "  all                 every device in the data folder; none may be booted\n", Needs::existing, deleteDevice},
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
        {"open", "<bundle-id>", "open an app as its icon would (an app that opens nothing is an error)", "", Needs::device, open},
        {"launch", "<bundle-id>", "the same as open", "", Needs::device, launch},
        {"terminate", "<bundle-id>", "end a running app (the Settings app, com.apple.Preferences)", "", Needs::device, terminate},
        {"openurl", "<url>", "open a URL: prefs:root=<entry>[&path=<row>] the Settings app's pane, an app's URL the app",
         "  prefs:root=Corbelle           the Corbelle pane (an entry's label, %20 for a space)\n"
         "  prefs:root=Corbelle&path=More%20options   and its sub-pane\n"
         "  https:, maps:, tel:, sms:, mailto:, music:, ...   the stock app of the scheme\n",
         Needs::device, openUrl},
        {"screenshot", "FILE.png", "the screen as the browser draws it, at the model's pixel size (needs Chromium)", "",
         Needs::device, screenshot},
        {"defaults", "read|write|delete <domain> [<key> [<type> <value>...]]",
         "the device's defaults tool, on its preference domains",
         "  types: -string S, -int N, -float F, -bool B, -date D, -data HEX, -array V..., -array-add V...,\n"
         "         -dict K V..., -dict-add K V..., or a value in the text form of property lists\n",
         Needs::device, defaults},
        {"settings", "open [<entry>] [<row>...] | show | set <key> <value> | scroll <y> | tap <title> | back",
         "the Settings app on the Corbelle pane (or another entry's)",
         "  open [<entry>] [<row>...]  bring up Settings on an entry's pane (Corbelle's), then open each named row's pane\n"
         "  show                the pane's rows, values, greyed rows, header, bar button\n"
         "  set <key> <value>   change a row as the user would (with no pane open: a row of the app's list)\n"
         "  scroll <y>          the pane's content offset\n"
         "  tap <title>         a bar button or a row: a link opens its pane, a list's choice or a row's action\n"
         "                      is taken; Respring returns when the new home screen answers\n"
         "  back                the pane's back button\n",
         Needs::device, settings},
        {"log", "[--follow] [--json] [<process>]", "the device's logs, or one process's",
         "  --follow            stream new lines until interrupted (Ctrl-C)\n"
         "  --json              each line as {time, process, pid, message}\n",
         Needs::device, log},
        {"appearance", "[dark|light]", "the device's appearance, as the Settings app sets it (AppleInterfaceStyle); none: print it",
         "", Needs::device, appearance},
        {"status-bar", "[--time T] [--battery-level N] [--battery-state S] [--wifi-bars N] [--cellular-bars N] | --clear",
         "fix what the status bar shows (kept until cleared), or let it run",
         "  --time T            the clock's text (9:41)\n"
         "  --battery-level N   0 to 100 (percent)\n"
         "  --battery-state S   charging, charged or discharging\n"
         "  --wifi-bars N       0 to 3\n"
         "  --cellular-bars N   0 to 4\n"
         "  --clear             every override goes\n",
         Needs::device, statusBar},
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

// Matches the whole name, with no abbreviations, and returns null for an unknown one. The pointer
// stays valid until the program ends.
const Command* findCommand(const std::string& name) {
    for (const auto& c : commands())
        if (name == c.name) return &c;
    return nullptr;
}

int helpCommand(Context&, const Args& args) {
    if (args.size() > 1) throw UsageError("usage: simdevice help [<command>]");
    const std::string text = SimDeviceCommand::help(args.empty() ? "" : args[0]);
    // An empty text comes only from a name that is not in the table. With no argument help()
    // returns the general help, so args[0] exists whenever this line reads it.
    if (text.empty()) throw UsageError("unknown command: " + quoted(args[0]) + " (see simdevice help)");
    std::cout << text;
    return 0;
}

std::string defaultDataDir() {
    // Counts only when it is an absolute path. An empty or relative value is passed over and HOME
    // is tried instead.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return std::string(xdg) + "/simdevice";
    const char* home = std::getenv("HOME");
    // A relative HOME is treated like a missing one, since the data folder would otherwise move
    // with the working directory.
    if (!home || home[0] != '/')
        throw std::runtime_error("no default device: neither XDG_DATA_HOME nor HOME is set; use --device DIR");
    return std::string(home) + "/.local/share/simdevice";
}

std::string absolute(const std::string& path) {
    // Every message and report names the device: it must be text.
    if (!ns::Utf8::isValid(path)) throw std::runtime_error("the device's path is not valid UTF-8");
    // The overloads with an error code do not throw, so a failure is reported in simdevice's own
    // words with the path quoted.
    std::error_code ec;
    fs::path p = fs::absolute(path, ec);
    if (ec) throw std::runtime_error("invalid device path " + quoted(path));
    // The weak form is used because the device may not exist yet: it resolves links in the part of
    // the path that exists and only normalizes the rest, where canonical() would fail.
    p = fs::weakly_canonical(p, ec);
    if (ec) throw std::runtime_error("invalid device path " + quoted(path) + ": " + ec.message());
    // Trailing slashes are cut below so that "dev/" and "dev" give one and the same root. The size
    // test keeps a lone "/".
    std::string s = p.string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

} // namespace

// An empty name asks for the general help. An unknown name gives an empty string and no exception,
// which helpCommand() relies on to report it.
std::string SimDeviceCommand::help(const std::string& name) {
    if (name.empty()) {
        std::string out = "usage: simdevice [--device DIR] <command> [arguments]\n"
                          "       simdevice help [<command>] | <command> --help | --version\n\ncommands:\n";
        for (const auto& c : commands()) {
            std::string head = std::string("  ") + c.name;
            // Pads the name to 14 columns so the summaries line up: "  boot" is 6 long and gets 8
            // spaces. Adding 1 to the length keeps at least one space after a name too long for
            // the column.
            head.resize(std::max<size_t>(head.size() + 1, 14), ' ');
            out += head + c.summary + "\n";
        }
        out += "\nThe device is DIR, else $SIMDEVICE_DEVICE, else $XDG_DATA_HOME/simdevice/default\n"
               "(~/.local/share/simdevice/default), made on first use. Every command prints JSON; an error is\n"
               "one line on standard error and a non-zero exit status (2 for a malformed command line).\n";
        return out;
    }
    const Command* c = findCommand(name);
    if (!c) return {};
    std::string out = std::string("usage: simdevice ") + c->name + (*c->synopsis ? " " : "") + c->synopsis + "\n" + c->summary +
                      "\n" + c->details;
    if (name == "create") {
        // Each model with the releases made for it: only devices that existed can be made.
        out += "models and their system versions:\n";
        // The list is built from the same model and release tables the program holds, so it needs
        // no upkeep in the help text.
        for (const auto& m : ui::DeviceModel::all()) {
            out += "  " + m.identifier + "  " + m.name + ", " + std::to_string(int(m.points.width)) + "x" +
                   std::to_string(int(m.points.height)) + " points at " + std::to_string(int(m.scale)) + "x" +
                   (m.homeButton ? ", Home button" : "") + "; " + SystemReleases::rangeFor(m.identifier) + ":";
            // Starts beyond the limit of 78 so that the first version always opens a new line
            // under the model.
            size_t column = 80;
            for (const auto& r : SystemReleases::forModel(m.identifier)) {
                // The 3 is the width of the indent just written. A version such as "14.4.1" takes
                // 7 columns with its space, so ten of them reach column 73, and an eleventh would
                // make 80 and goes to the next line.
                if (column + std::string(r.version).size() + 1 > 78) out += "\n   ", column = 3;
                out += std::string(" ") + r.version;
                column += std::string(r.version).size() + 1;
            }
            out += "\n";
        }
    }
    return out;
}

// Can be called without a real process start: it takes the words without the program's name and
// returns the exit status. Standard exceptions end here instead of leaving the function.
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
        // simdevice's own options stand anywhere before "--" (`status --device D`); the first
        // other word is the command, the rest its arguments.
        std::optional<std::string> path;
        // Only noted while the words are read, so the rest of the line is still checked: an
        // unknown command with --help remains an error.
        bool wantsHelp = false;
        const Command* command = nullptr;
        Args args;
        // Set by the first "--" and never cleared. From then on --device, --help and --version are
        // ordinary words.
        bool literal = false;
        for (size_t i = 0; i < all.size(); ++i) {
            const std::string& a = all[i];
            if (!literal && (a == "--device" || a.rfind("--device=", 0) == 0)) {
                if (path) throw UsageError("--device is given more than once");
                // Empty is a mistake (an unset variable in a script), never the default device.
                if (a == "--device" && (i + 1 >= all.size() || all[i + 1].empty())) throw UsageError("--device needs a directory");
                // The separate form also consumes the next word, hence the ++i. The joined form
                // takes what follows "--device=", which is 9 characters long.
                path = a == "--device" ? all[++i] : a.substr(9);
                // Catches "--device=" with nothing behind it; the test above covers only the
                // two-word form.
                if (path->empty()) throw UsageError("--device needs a directory");
            } else if (!literal && (a == "--help" || a == "-h")) {
                // Taken from any place before "--", so a command never sees these two words unless
                // "--" stands in front of them.
                wantsHelp = true;
            } else if (!literal && !command && a == "--version") {
                // Applies only ahead of the command's name and ends at once, without reading the
                // words after it. Behind the name, --version is passed on as an argument.
                std::cout << "simdevice " << SIM_VERSION << "\n";
                return 0;
            } else if (!command) {
                if (a == "--") {
                    // A "--" ahead of the command is dropped, and the next word is then read as
                    // the command's name. One behind the name is kept for the command's parser.
                    literal = true;
                    continue;
                }
                command = findCommand(a);
                // Known before anything else happens: a typo makes no device.
                if (!command) throw UsageError("unknown command: " + quoted(a) + " (see simdevice help)");
            } else {
                if (a == "--") literal = true;
                args.push_back(a); // the command's own parser reads the "--" too
            }
        }
        // Comes before the test for a missing command, so `simdevice --help` alone prints the
        // general help with status 0.
        if (wantsHelp) {
            std::cout << help(command ? command->name : "");
            return 0;
        }
        if (!command) throw UsageError("no command given (see simdevice help)");

        Context context;
        if (command->needs == Needs::nothing) {
            // Worked out for list only, because defaultDataDir() throws when neither XDG_DATA_HOME
            // nor HOME can be used, and help must work even then.
            if (command->run == list) context.dataDir = defaultDataDir();
            return command->run(context, args);
        }
        // The variable is read only when --device is absent. An empty value counts as not set
        // here, whereas an empty --device is an error.
        if (!path)
            if (const char* env = std::getenv("SIMDEVICE_DEVICE"); env && *env) path = env;
        context.needs = command->needs;
        // Set after the environment was read, so a device named by the variable is not the default
        // one and is never made on first use.
        context.isDefault = !path;
        // A word without "/" names a device in the data folder (made by `create NAME`); a path is
        // a directory.
        const bool named = path && path->find('/') == std::string::npos && *path != "." && *path != "..";
        // Left empty for a device given as a path: that case does not need the data folder, and so
        // works without HOME.
        if (context.isDefault || named) context.dataDir = defaultDataDir();
        if (named && !isDeviceName(*path)) throw UsageError("--device " + MessageText::quoted(*path) + " is no device name or directory");
        // Three cases: no choice gives "default" in the data folder, a name such as "foo" gives
        // the folder of that name there, and a path such as "./foo" is taken from the working
        // directory. absolute() then makes the root absolute and canonical, as SimDevice requires.
        context.sim.emplace(absolute(context.isDefault ? context.dataDir + "/default" : named ? context.dataDir + "/" + *path : *path));
        return command->run(context, args);
    } catch (const UsageError& e) {
        // Has to stand before the handler for std::exception, from which UsageError derives; in
        // the other order every usage error would exit with 1.
        return fail(e, 2);
    } catch (const std::exception& e) {
        return fail(e, 1);
    }
}

int SimDeviceCommand::main(int argc, char** argv) {
    // Writing to a pipe or socket whose other end has closed then fails with an error the code can
    // report, instead of ending the process by a signal.
    std::signal(SIGPIPE, SIG_IGN);
    // Skips argv[0], the program's name, so the positions in error messages count from the first
    // real argument.
    return run(std::vector<std::string>(argv + 1, argv + argc));
}

} // namespace sim
