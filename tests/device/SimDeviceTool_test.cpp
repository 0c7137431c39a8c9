// The simdevice command as a person meets it: help, errors, every command's JSON, the device's
// lifecycle (list, erase, delete), the screen's input from a terminal, logs followed, layouts
// given at create, screenshots and a taken port.
#include "SimDeviceRunner.h"
#include "TempDevice.h"

#include "foundation/testing/TemporaryDeviceRoot.h"
#include "sim/device/DeviceLayout.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>
#include <tuple>

// Runs the simdevice binary as a child process and judges it from outside, by its exit status, its
// one-line errors and the JSON it prints. Tests of a single device mostly use a TempDevice, while
// those about names and listing point XDG_DATA_HOME at a scratch folder and work on the devices
// made there. A device goes through create, boot, commands and shutdown, and a running one refuses
// erase and delete. Status 2 marks a command line that is wrong in itself, 1 a request that cannot
// be met. environ is handed to the one child spawned directly, whose output is read while it runs.
extern char** environ;

namespace devicetest {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Parses with exceptions turned off: bad output gives a discarded value and a recorded failure
// that quotes the text, where a throw would end the test without showing it.
json parsed(const CommandResult& r) {
    auto j = json::parse(r.out, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << "not JSON: " << r.out;
    return j;
}

TEST(SimDeviceTool, HelpAndErrorsWithoutTouchingAnyDevice) {
    ns::test::TemporaryDeviceRoot scratch("simdevice-help", ns::test::TemporaryDeviceRoot::ProcessRoot::Leave);
    // Created but not booted, so a well-formed command gets as far as "not booted", which shows
    // that its arguments were accepted.
    TempDevice idle;
    ASSERT_TRUE(idle.create());
    // The empty SIMDEVICE_DEVICE removes the variable from the child's environment, so a device
    // chosen in the developer's shell cannot stand in where a row names none.
    const std::map<std::string, std::string> env = {{"XDG_DATA_HOME", scratch.root()}, {"SIMDEVICE_DEVICE", ""}};
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string says; // in standard output for status 0, in the one error line otherwise
    };
    const std::string onIdle = "--device=" + idle.root();
    // Neighbouring rows often differ in one detail that moves the outcome. "remove --force-all" is
    // an unknown option and gives 2, while "remove -- --force-all" is read as a package name and
    // gives 1. In the same way "type -- --help" must end in "not booted" and not print the help,
    // and "--port 0 --port=1" counts as two uses although the spellings differ.
    const Case cases[] = {
        {{"help"}, 0, "install"},
        {{"--help"}, 0, "screenshot"},
        {{"help", "create"}, 0, "14.8.1"},
        {{"create", "--help"}, 0, "12.0 12.0.1"},
        {{"help", "create"}, 0, "iphone-12  iPhone 12, 390x844 points at 3x; 14.1 to 14.8.1:\n    14.1 14.2 14.2.1"},
        {{"help", "create"}, 0, "Home button; 14.0 to 14.8.1, less 14.2.1:\n    14.0 14.0.1 14.1 14.2 14.3"},
        {{"log", "--help"}, 0, "--follow"},
        {{"--version"}, 0, "simdevice 1."},
        {{"help", "frobnicate"}, 2, "unknown command"},
        {{"frobnicate"}, 2, "unknown command: \"frobnicate\""},
        {{"boot", "--port"}, 2, "--port"},
        {{onIdle, "swipe", "up"}, 2, "left|right"},
        {{onIdle, "tap", "a", "b"}, 2, "usage"},
        {{onIdle, "log", "--bogus"}, 2, "--bogus"},
        {{onIdle, "settings"}, 2, "settings open"},
        {{onIdle, "create", "--model"}, 2, "--model needs a value"},
        {{onIdle, "tap", "Utilities"}, 1, "not booted"},
        {{onIdle, "screenshot", "/tmp/x.png"}, 1, "not booted"},
        {{onIdle, "log", "../../etc/passwd"}, 1, "no such process"},
        {{onIdle, "remove", "--force-all"}, 2, "remove: unknown option \"--force-all\""},
        {{onIdle, "remove", "--", "--force-all"}, 1, "no package name"}, // never an option of dpkg's
        {{onIdle, "remove", "com.example.absent"}, 1, "no package com.example.absent"},
        {{onIdle, "install", "/nonexistent/x.deb"}, 1, "no such package file"},
        {{"--device=" + scratch.root() + "/none", "erase"}, 1, "no such device"},
        {{"--device=" + scratch.root() + "/none", "delete"}, 1, "no such device"},
        // Options where a user puts them; "--" ends them; one given twice is an error.
        {{"status", onIdle}, 0, "\"booted\": false"},
        {{"list", "-j"}, 0, "[]"},
        {{onIdle, "appearance"}, 0, "\"appearance\": \"light\""},
        {{onIdle, "type", "--", "--help"}, 1, "not booted"},
        {{onIdle, "boot", "--port", "0", "--port=1"}, 2, "--port is given more than once"},
        {{onIdle, "status", onIdle}, 2, "--device is given more than once"},
        {{onIdle, "log", "-f", "--follow"}, 2, "--follow is given more than once"},
        {{onIdle, "status-bar", "--battery-level", "101"}, 2, "from 0 to 100"},
        {{onIdle, "status-bar", "--battery-state", "full"}, 2, "charging, charged or discharging"},
        {{onIdle, "status-bar", "--clear", "--wifi-bars", "1"}, 2, "--clear takes no other option"},
        {{onIdle, "terminate", "com.apple.Preferences"}, 1, "not booted"},
        {{onIdle, "openurl", "no url"}, 2, "is no URL"},
        {{onIdle, "defaults", "write", "com.example.t", "k", "-date", "yesterday"}, 2, "-date takes a date"},
        {{onIdle, "defaults", "write", "com.example.t", "k", "-data", "0g"}, 2, "-data takes pairs of hex digits"},
        {{onIdle, "defaults", "write", "com.example.t", "k", "-float", "1e999"}, 2, "-float takes a finite number"},
        {{onIdle, "defaults", "write", "com.example.t", "k", "-dict", "a"}, 2, "pairs of a key and a value"},
        // Named devices and every device: names are one word; "all" goes without --device.
        {{"create", "a/b"}, 2, "is no device name"},
        {{"create", "x", onIdle}, 2, "a NAME or a --device, not both"},
        {{"create", "--locale", "xx_QQ"}, 1, "ICU has no such locale"},
        {{"shutdown", "all", onIdle}, 2, "give no --device"},
        {{"erase", "everything"}, 2, "usage: simdevice erase [all]"},
    };
    for (const auto& c : cases) {
        CommandResult r = SimDeviceRunner::simdevice(c.args, env);
        std::string what;
        for (const auto& a : c.args) what += a + " ";
        EXPECT_EQ(r.status, c.status) << what << r.describe();
        // The two streams must not mix: a failing command leaves standard output empty, so a
        // script that reads JSON from it gets nothing half-made, and its whole message is one line
        // on standard error.
        if (c.status == 0) {
            EXPECT_NE(r.out.find(c.says), std::string::npos) << what << r.out;
        } else {
            EXPECT_TRUE(r.out.empty()) << what << r.out;
            EXPECT_TRUE(isOneLine(r.err)) << what << r.err;
            EXPECT_NE(r.err.find(c.says), std::string::npos) << what << r.err;
        }
    }
    // Several rows name no device, such as create with a bad locale. Anything they made by mistake
    // would appear under this scratch data folder.
    EXPECT_FALSE(fs::exists(scratch.root() + "/simdevice")) << "no command above makes the default device";

    // Versions: only the releases that exist, refused with the table's range.
    for (const char* v : {"14.9", "15.0", "14.4.0", "11.4", "13.2.1"}) {
        // A range check alone would not pass this list: 14.9, 15.0 and 11.4 lie outside 12.0 to
        // 14.8.1, but 13.2.1 and 14.4.0 lie within it and must be refused too.
        TempDevice device;
        CommandResult r = device.run({"create", "--system-version", v});
        EXPECT_EQ(r.status, 1) << v;
        EXPECT_TRUE(isOneLine(r.err)) << r.err;
        EXPECT_NE(r.err.find("12.0 to 14.8.1"), std::string::npos) << r.err;
        // The refusal has to come before anything is written, or a half-made device would be left
        // behind.
        EXPECT_FALSE(sim::DeviceLayout(device.root()).exists()) << v;
    }
    // Models: only devices that existed, refused in one line naming the model's own range.
    struct Pair {
        const char* model;
        const char* version;
        // Text the error must contain. It names the gaps as well as the ends, because a version
        // can lie inside the range and still not exist for the model.
        const char* range;
    };
    // The pairs sit at the edges: 14.0 is just below the iPhone 12's start at 14.1, 14.2.1 is a
    // single hole in the iPad's range, and 12.5.7 is the last release of the iPhone 8's gap that
    // starts at 12.4.2.
    for (const Pair& p : {Pair{"iphone-12", "13.7", "14.1 to 14.8.1"}, Pair{"iphone-12", "12.0", "14.1 to 14.8.1"},
                          Pair{"iphone-12", "14.0", "14.1 to 14.8.1"}, Pair{"ipad", "13.2", "14.0 to 14.8.1, less 14.2.1"},
                          Pair{"ipad", "14.2.1", "14.0 to 14.8.1, less 14.2.1"},
                          Pair{"iphone-8", "12.3.2", "less 12.3.2, 12.4.2 to 12.5.7 and 14.2.1"},
                          Pair{"iphone-8", "12.5.7", "less 12.3.2, 12.4.2 to 12.5.7 and 14.2.1"}}) {
        TempDevice device;
        CommandResult r = device.run({"create", "--model", p.model, "--system-version", p.version});
        EXPECT_EQ(r.status, 1) << p.model << " " << p.version;
        EXPECT_TRUE(isOneLine(r.err)) << r.err;
        EXPECT_NE(r.err.find(p.range), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(p.version), std::string::npos) << r.err;
        EXPECT_FALSE(sim::DeviceLayout(device.root()).exists()) << p.model << " " << p.version;
    }
}

TEST(SimDeviceTool, EveryCommandPrintsJsonAndTheDataFolderListsErasesAndDeletes) {
    ns::test::TemporaryDeviceRoot data("simdevice-data", ns::test::TemporaryDeviceRoot::ProcessRoot::Leave);
    const std::map<std::string, std::string> env = {{"XDG_DATA_HOME", data.root()}, {"SIMDEVICE_DEVICE", ""}};
    // The device is given by path but lies where the data folder keeps named devices, so list
    // finds it and takes its name from the last path component, "phone".
    const std::string root = data.root() + "/simdevice/phone";
    // Shuts the device down even when an ASSERT leaves the test early. It is declared after the
    // scratch folder and therefore destroyed before it, so the device's processes end while their
    // files still exist.
    struct Shutdown {
        std::string root;
        ~Shutdown() { SimDeviceRunner::simdevice({"--device", root, "shutdown"}); }
    } guard{root};
    // For commands that must succeed and print JSON; expected refusals call simdevice directly.
    // Two arguments are put in front, so args[2] is the command's own name in the failure message.
    auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"--device", root});
        CommandResult r = SimDeviceRunner::simdevice(args, env);
        EXPECT_EQ(r.status, 0) << args[2] << ": " << r.describe();
        return parsed(r);
    };

    // Version, model and locale are all given here so that the erase further down has something to
    // preserve.
    json created = run({"create", "--system-version", "13.7", "--model", "iphone-8", "--locale", "de_DE"});
    EXPECT_EQ(created["systemVersion"], "13.7");
    EXPECT_EQ(created["model"], "iphone-8");
    // Port 0 lets the system pick a free port, so parallel runs do not collide. The real port is
    // known from the returned screen address, of which just the beginning can be checked.
    json booted = run({"boot", "--port", "0"});
    EXPECT_EQ(booted["booted"], true);
    EXPECT_EQ(booted["wasBooted"], false);
    ASSERT_TRUE(booted["screen"].is_string()) << booted.dump();
    EXPECT_EQ(booted["screen"].get<std::string>().rfind("http://127.0.0.1:", 0), 0u);
    // Booting a running device is no error: it reports wasBooted and the same address, so it did
    // not start a second screen server.
    json again = run({"boot"});
    EXPECT_EQ(again["wasBooted"], true);
    EXPECT_EQ(again["screen"], booted["screen"]);
    json resprung = run({"respring"});
    EXPECT_NE(resprung["springBoardPid"], booted["springBoardPid"]);

    json listed = json::parse(SimDeviceRunner::simdevice({"list"}, env).out);
    ASSERT_EQ(listed.size(), 1u) << listed.dump();
    EXPECT_EQ(listed[0]["name"], "phone");
    EXPECT_EQ(listed[0]["systemVersion"], "13.7");
    EXPECT_EQ(listed[0]["model"], "iphone-8");
    EXPECT_EQ(listed[0]["booted"], true);
    EXPECT_EQ(listed[0]["screen"], booted["screen"]);

    // Erase and delete only a device that is shut down.
    for (const char* c : {"erase", "delete"}) {
        CommandResult r = SimDeviceRunner::simdevice({"--device", root, c}, env);
        EXPECT_EQ(r.status, 1) << c;
        EXPECT_NE(r.err.find("shut it down"), std::string::npos) << r.err;
    }
    // Something to erase: a moved app, a setting, a removed package.
    ASSERT_EQ(SimDeviceRunner::simdevice({"--device", root, "defaults", "write", "com.velmaro.corbelle", "enabled", "-bool", "false"}, env).status, 0);
    run({"remove", "com.velmaro.corbelle"});
    EXPECT_EQ(run({"shutdown"})["wasBooted"], true);
    // Shutting down twice succeeds both times; wasBooted tells whether there was anything to stop.
    EXPECT_EQ(run({"shutdown"})["wasBooted"], false);
    sim::DeviceLayout layout(root);
    // Overwrites the icon layout with text that is no plist, so the erase has to replace the file
    // without relying on being able to read it.
    std::ofstream(layout.iconStatePlist()) << "not a layout";

    json erased = run({"erase"});
    EXPECT_EQ(erased["systemVersion"], "13.7");
    EXPECT_EQ(erased["locale"], "de_DE");
    EXPECT_FALSE(fs::exists(layout.preferencesDir() + "/com.velmaro.corbelle.plist")) << "settings go";
    EXPECT_EQ(run({"defaults", "read", ".GlobalPreferences", "AppleLocale"}), "de_DE") << "the locale stays";
    std::ifstream icons(layout.iconStatePlist());
    // The empty braces make a default istreambuf_iterator, which marks the end of the stream, so
    // the whole file is compared.
    EXPECT_NE(std::string(std::istreambuf_iterator<char>(icons), {}), "not a layout") << "the stock layout is back";
    bool corbelle = false;
    for (const auto& p : run({"packages"})) corbelle = corbelle || p["package"] == "com.velmaro.corbelle";
    EXPECT_TRUE(corbelle) << "the deliverables' package is back";
    // Neither of these sibling folders may be left next to the device once the erase has returned.
    EXPECT_FALSE(fs::exists(root + ".erasing"));
    EXPECT_FALSE(fs::exists(root + ".erased"));

    EXPECT_EQ(run({"delete"})["deleted"], true);
    EXPECT_FALSE(fs::exists(root));
    EXPECT_EQ(json::parse(SimDeviceRunner::simdevice({"list"}, env).out), json::array());
}

TEST(SimDeviceTool, TheScreensInputFromATerminal) {
    TempDevice device;
    ASSERT_TRUE(device.create());
    ASSERT_TRUE(device.boot());
    // Pages count from 0, so one swipe left from the first page lands on 1 and a swipe right comes
    // back to 0.
    json r = device.json({"swipe", "left"});
    EXPECT_EQ(r["display"]["page"], 1);
    EXPECT_EQ(device.json({"swipe", "right"})["display"]["page"], 0);
    r = device.json({"tap", "Utilities"});
    EXPECT_EQ(r["display"]["openFolder"], "Utilities");
    EXPECT_EQ(device.json({"home"})["display"]["openFolder"], nullptr);
    r = device.json({"open", "com.apple.Preferences"});
    EXPECT_EQ(r["foreground"], "settings");
    // Input for the app that is not in front is refused, in one line.
    CommandResult refused = device.run({"swipe", "left"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(isOneLine(refused.err)) << refused.err;
    EXPECT_NE(refused.err.find("Settings app is in front"), std::string::npos) << refused.err;
    EXPECT_EQ(device.json({"home"})["foreground"], "home");
    CommandResult unknown = device.run({"open", "com.example.nothing"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_TRUE(isOneLine(unknown.err)) << unknown.err;

    // An app that opens nothing, by its bundle id or its URL, is an error; prefs: URLs open panes.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"open", "com.apple.Maps"}, {"launch", "com.apple.Maps"}, {"openurl", "maps:?q=Paris"}, {"openurl", "https://example.com"}}) {
        CommandResult nothing = device.run(args);
        EXPECT_EQ(nothing.status, 1) << args[1];
        EXPECT_NE(nothing.err.find("opens nothing on this device"), std::string::npos) << nothing.err;
    }
    // The URL is well formed but no app takes its scheme, hence status 1. Text that is no URL at
    // all gives 2, as the first test checks.
    EXPECT_EQ(device.run({"openurl", "nosuchscheme:x"}).status, 1);
    // The %20 has to be decoded before the pane is looked up, since the title holds a real space.
    json pane = device.json({"openurl", "prefs:root=Corbelle&path=More%20options"});
    EXPECT_EQ(pane["title"], "More options") << pane.dump();
    EXPECT_EQ(device.json({"home"})["foreground"], "home");

    // terminate ends the Settings app; the pane's commands start it again.
    json ended = device.json({"terminate", "com.apple.Preferences"});
    EXPECT_EQ(ended["terminated"], true);
    CommandResult again = device.run({"terminate", "com.apple.Preferences"});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("found nothing to terminate"), std::string::npos) << again.err;
    json shown = device.json({"settings", "show"});
    EXPECT_TRUE(shown.contains("rows")) << shown.dump();
    // opened counts as false when it is absent, so being greater than false means it is present
    // and true.
    EXPECT_GT(device.json({"launch", "com.apple.Preferences"})["result"].value("opened", false), false);

    // The status bar's overrides join one another and reach what the home screen describes.
    device.json({"status-bar", "--battery-level", "40", "--battery-state", "charging"});
    // Sets other fields than the call before. The battery values must still be there afterwards,
    // and 0 bars must arrive as the number 0 and not as an override that was not given.
    device.json({"status-bar", "--wifi-bars", "0", "--cellular-bars", "4"});
    const json bar = device.json({"screen"})["statusBar"];
    EXPECT_EQ(bar["batteryLevel"], 40) << bar.dump();
    EXPECT_EQ(bar["batteryState"], "charging");
    EXPECT_EQ(bar["wifiBars"], 0);
    EXPECT_EQ(bar["cellularBars"], 4);
    device.json({"status-bar", "--clear"});
    EXPECT_EQ(device.json({"screen"})["statusBar"]["batteryLevel"], nullptr);
}

// Devices by name in the data folder, and the commands that take every device.
TEST(SimDeviceTool, NamedDevicesAndAll) {
    ns::test::TemporaryDeviceRoot data("simdevice-named", ns::test::TemporaryDeviceRoot::ProcessRoot::Leave);
    const std::map<std::string, std::string> env = {{"XDG_DATA_HOME", data.root()}, {"SIMDEVICE_DEVICE", ""}};
    auto run = [&](const std::vector<std::string>& args) { return SimDeviceRunner::simdevice(args, env); };
    // Holds its own copy of run, but the lambda refers to env, which is declared earlier and so
    // outlives this guard. The shutdown also comes before the data folder is removed.
    struct Shutdown {
        std::function<CommandResult(const std::vector<std::string>&)> run;
        ~Shutdown() { run({"shutdown", "all"}); }
    } guard{run};
    for (const char* name : {"alpha", "beta"}) ASSERT_EQ(run({"create", name, "--model", "iphone-8"}).status, 0) << name;
    EXPECT_EQ(run({"create", "alpha"}).status, 1) << "a name is taken once";
    EXPECT_TRUE(fs::exists(data.root() + "/simdevice/alpha"));
    // Beta alone is booted, so the two devices differ in state and the commands for all of them
    // meet one that is up and one that is down.
    CommandResult booted = run({"boot", "--device", "beta", "--port", "0"});
    ASSERT_EQ(booted.status, 0) << booted.describe();
    json listed = parsed(run({"list", "-j"}));
    ASSERT_EQ(listed.size(), 2u) << listed.dump();
    EXPECT_EQ(listed[0]["name"], "alpha");
    EXPECT_EQ(listed[1]["name"], "beta");
    EXPECT_EQ(listed[1]["booted"], true);
    EXPECT_EQ(parsed(run({"status", "--device", "beta"}))["booted"], true);

    // Every device must be down before erase all or delete all touches any.
    for (const char* c : {"erase", "delete"}) {
        // One running device blocks the whole command, and the error has to name it. Alpha is down
        // and could have been erased, but must not be touched; both devices are still there for
        // the shutdown below.
        CommandResult r = run({c, "all"});
        EXPECT_EQ(r.status, 1) << c;
        EXPECT_NE(r.err.find("beta"), std::string::npos) << r.err;
    }
    json down = parsed(run({"shutdown", "all"}));
    ASSERT_EQ(down.size(), 2u);
    // Index 1 is beta, as in the list above, and it is the one that was running.
    EXPECT_EQ(down[1]["wasBooted"], true);
    EXPECT_EQ(parsed(run({"erase", "all"})).size(), 2u);
    EXPECT_EQ(parsed(run({"delete", "all"})).size(), 2u);
    EXPECT_EQ(parsed(run({"list"})), json::array());
}

// The platform's defaults types, written and read back (dates and data in its text form).
TEST(SimDeviceTool, DefaultsWritesEveryTypeOfThePlatformsTool) {
    // The device is created but not booted: defaults has to work on the stored files without a
    // home screen running.
    TempDevice device;
    ASSERT_TRUE(device.create());
    const std::string d = "com.example.types";
    struct Case {
        std::vector<std::string> write; // after "defaults write <domain> <key>"
        // The value as JSON shows it. Dates come back in UTC, so 13:05 at +0100 reads as 12:05,
        // and data comes back as text, so the eight hex digits 0fbd7777 are 4 bytes. Inside -array
        // and -dict a type option applies to the next value alone: in "a -int 2 -bool no" the a
        // stays a string.
        json read;
    } cases[] = {
        {{"-float", "1.5"}, 1.5},
        {{"-integer", "-3"}, -3},
        {{"-boolean", "YES"}, true},
        {{"-date", "2027-01-03 13:05:00 +0100"}, "2027-01-03 12:05:00 +0000"},
        {{"-date", "2027-01-03T13:05:00Z"}, "2027-01-03 13:05:00 +0000"},
        {{"-data", "0fbd7777"}, "{length = 4, bytes = 0x0fbd7777}"},
        {{"-array", "a", "-int", "2", "-bool", "no"}, json::array({"a", 2, false})},
        {{"-dict", "k", "v", "n", "-float", "0.25"}, json{{"k", "v"}, {"n", 0.25}}},
        {{"--", "--help"}, "--help"}, // after "--", a value like an option is the value
    };
    int i = 0;
    for (const Case& c : cases) {
        // A new key per row, k0, k1 and so on, so a value left by an earlier row cannot satisfy a
        // later one.
        const std::string key = "k" + std::to_string(i++);
        std::vector<std::string> args = {"defaults", "write", d, key};
        args.insert(args.end(), c.write.begin(), c.write.end());
        CommandResult w = device.run(args);
        ASSERT_EQ(w.status, 0) << c.write[0] << ": " << w.describe();
        EXPECT_EQ(device.json({"defaults", "read", d, key}), c.read) << c.write[0];
    }
    // The -add forms extend what is there, and refuse a value of another kind.
    ASSERT_EQ(device.run({"defaults", "write", d, "list", "-array", "a"}).status, 0);
    ASSERT_EQ(device.run({"defaults", "write", d, "list", "-array-add", "b", "c"}).status, 0);
    EXPECT_EQ(device.json({"defaults", "read", d, "list"}), json::array({"a", "b", "c"}));
    ASSERT_EQ(device.run({"defaults", "write", d, "dict", "-dict", "a", "1"}).status, 0);
    // Adds b and replaces a: the old "1" becomes "3". Values without a type option stay strings,
    // so the expected "2" and "3" are quoted.
    ASSERT_EQ(device.run({"defaults", "write", d, "dict", "-dict-add", "b", "2", "a", "3"}).status, 0);
    EXPECT_EQ(device.json({"defaults", "read", d, "dict"}), (json{{"a", "3"}, {"b", "2"}}));
    CommandResult wrong = device.run({"defaults", "write", d, "list", "-dict-add", "x", "y"});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_NE(wrong.err.find("is not a dictionary"), std::string::npos) << wrong.err;
    EXPECT_EQ(device.json({"defaults", "read", d, "list"}), json::array({"a", "b", "c"})) << "nothing changed";
}

// `simdevice log --follow`, read as it streams, ended as a person ends it (Ctrl-C).
TEST(SimDeviceTool, LogFollowsNewLinesAsObjects) {
    TempDevice device;
    ASSERT_TRUE(device.create());
    ASSERT_TRUE(device.boot());
    CommandResult all = device.run({"log", "--json", "SpringBoard"});
    ASSERT_EQ(all.status, 0) << all.describe();
    // With --json the log is one object per line, so the text up to the first newline parses by
    // itself. This line is kept to check below that following does not print it again.
    const std::string first = all.out.substr(0, all.out.find('\n'));
    json line = json::parse(first);
    EXPECT_EQ(line["process"], "SpringBoard");
    EXPECT_TRUE(line["pid"].is_number());
    EXPECT_TRUE(line["time"].is_string());

    // Close-on-exec keeps both pipe ends out of child processes. The copy that adddup2 puts on
    // descriptor 1 does not carry the flag, so the spawned command still gets the pipe as its
    // standard output.
    int out[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<std::string> argv{SimDeviceRunner::binary(), "--device", device.root(), "log", "--follow", "--json", "SpringBoard"};
    // posix_spawn wants an array of char pointers ended by null. These point into the strings of
    // argv, which must stay unchanged until the call has returned.
    std::vector<char*> a;
    for (auto& s : argv) a.push_back(s.data());
    a.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, a[0], &actions, nullptr, a.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // Ends the follower on every way out of the test. SIGINT is sent first and waitpid then reaps
    // the child, so no process is left over, and the read end is closed last. The guard is
    // destroyed before device, so the follower stops while the device's files are still there.
    struct Stop {
        pid_t pid;
        int fd;
        ~Stop() {
            ::kill(pid, SIGINT);
            int st;
            ::waitpid(pid, &st, 0);
            ::close(fd);
        }
    } stop{pid, out[0]};

    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the watch is set up
    // Read before the respring, because afterwards the old process is gone and its id could no
    // longer be asked for.
    const std::string oldPid = std::to_string(device.pidOf("SpringBoard"));
    ASSERT_EQ(device.run({"respring"}).status, 0);
    const std::string newPid = std::to_string(device.pidOf("SpringBoard"));
    std::string streamed;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Reads until the new home screen's id appears or 20 s pass. The old process writes its last
    // lines before the new one starts, so they are in the text by then.
    while (streamed.find("\"pid\":" + newPid) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        // The 200 ms limit brings the loop back to its deadline test when nothing arrives. A plain
        // read would block for as long as the log stays silent.
        if (::poll(&p, 1, 200) > 0) {
            char buf[4096];
            const ssize_t n = ::read(out[0], buf, sizeof buf);
            // 0 means the follower has closed its output and a negative value is a read error;
            // there is nothing more to wait for in either case.
            if (n <= 0) break;
            streamed.append(buf, static_cast<size_t>(n));
        }
    }
    EXPECT_NE(streamed.find("\"pid\":" + newPid), std::string::npos) << "the new home screen's lines come: " << streamed;
    EXPECT_NE(streamed.find("\"pid\":" + oldPid), std::string::npos) << "and the old one's last words: " << streamed;
    EXPECT_EQ(streamed.find(line.dump()), std::string::npos)
        << "lines written before are not repeated";
    for (size_t at = 0; at < streamed.size();) {
        const size_t nl = streamed.find('\n', at);
        // The loop above may stop in the middle of a line, so a tail without its newline is left
        // out and not parsed.
        if (nl == std::string::npos) break;
        EXPECT_FALSE(json::parse(streamed.substr(at, nl - at), nullptr, false).is_discarded()) << streamed.substr(at, nl - at);
        at = nl + 1;
    }
}

TEST(SimDeviceTool, CreateStartsFromAGivenLayoutAndRefusesWhatIsNone) {
    ns::test::TemporaryDeviceRoot files("simdevice-layouts", ns::test::TemporaryDeviceRoot::ProcessRoot::Leave);
    const std::string layout = files.root() + "/IconState.plist";
    // With a key the home screen does not use, kept as it is.
    std::ofstream(layout) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                             "<key>buttonBar</key><array><string>com.apple.mobilephone</string></array>"
                             "<key>keptKey</key><integer>1</integer>"
                             "<key>iconLists</key><array><array><string>com.apple.Maps</string>"
                             "<dict><key>listType</key><string>folder</string><key>displayName</key><string>Travel</string>"
                             "<key>iconLists</key><array><array><string>com.apple.weather</string><string>com.apple.compass</string>"
                             "</array></array></dict></array></array></dict></plist>\n";
    TempDevice device;
    ASSERT_TRUE(device.create({"--layout", layout}));
    std::ifstream installed(sim::DeviceLayout(device.root()).iconStatePlist());
    // A plist rewritten from what the home screen understands would lose keptKey, so finding it
    // shows that unknown keys are carried over.
    EXPECT_NE(std::string(std::istreambuf_iterator<char>(installed), {}).find("keptKey"), std::string::npos);
    ASSERT_TRUE(device.boot());
    const json screen = device.json({"screen"});
    ASSERT_FALSE(screen["pages"].empty());
    // Page 0, position 1: Maps is the first entry of the given list and the folder is the second.
    EXPECT_EQ(screen["pages"][0][1]["displayName"], "Travel") << screen["pages"][0].dump();

    std::ofstream(files.root() + "/garbage.plist") << "<plist><dict><key>a</key>";
    // Valid as a property list but without iconLists, so the command has to check the content and
    // not just the syntax. The file before it is cut off in the middle, and absent.plist in the
    // loop is never written.
    std::ofstream(files.root() + "/nolayout.plist") << "<plist version=\"1.0\"><dict><key>buttonBar</key><array/></dict></plist>";
    for (const std::string& bad : {files.root() + "/garbage.plist", files.root() + "/nolayout.plist", files.root() + "/absent.plist"}) {
        TempDevice other;
        CommandResult r = other.run({"create", "--layout", bad});
        EXPECT_EQ(r.status, 1) << bad;
        EXPECT_TRUE(isOneLine(r.err)) << r.err;
        // A bad layout must be found before the device is made, so that create can be run again on
        // the same path.
        EXPECT_FALSE(sim::DeviceLayout(other.root()).exists()) << bad;
    }
}

TEST(SimDeviceTool, SettingsRespringReturnsWhenTheNewHomeScreenAnswers) {
    TempDevice device;
    ASSERT_TRUE(device.create());
    ASSERT_TRUE(device.boot());
    const pid_t home = device.pidOf("SpringBoard");
    ASSERT_EQ(device.run({"settings", "open"}).status, 0);
    ASSERT_EQ(device.run({"settings", "set", "enabled", "false"}).status, 0); // the pane offers Respring now
    json pane = device.json({"settings", "tap", "Respring"});
    EXPECT_EQ(pane["resprung"], true) << pane.dump();
    ASSERT_TRUE(pane["springBoardPid"].is_number());
    // The id returned by the tap has to differ from the one read before it, or the answer came
    // from the home screen that was about to end.
    EXPECT_NE(pane["springBoardPid"], home);
    // No waiting here: the new home screen answers already.
    EXPECT_EQ(device.pidOf("SpringBoard"), pane["springBoardPid"].get<pid_t>());
    EXPECT_EQ(device.run({"long-press", "com.apple.Maps"}).status, 0);
    // A tap that restarts nothing returns the pane alone.
    ASSERT_EQ(device.run({"settings", "open"}).status, 0);
    // This change offers the restart button again, but it is not tapped: the navigation that
    // follows must leave the home screen alone.
    ASSERT_EQ(device.run({"settings", "set", "enabled", "true"}).status, 0);
    ASSERT_EQ(device.run({"settings", "open", "More options"}).status, 0);
    json back = device.json({"settings", "back"});
    EXPECT_TRUE(back.is_object());
    EXPECT_FALSE(back.contains("resprung"));
    EXPECT_EQ(device.pidOf("SpringBoard"), pane["springBoardPid"].get<pid_t>());
}

TEST(SimDeviceTool, ScreenshotAtTheModelsPixelSize) {
    TempDevice device;
    ASSERT_TRUE(device.create());
    ASSERT_TRUE(device.boot());
    const std::string file = device.parent() + "/shot.png";

    // A missing Chromium is a clear error.
    CommandResult missing = SimDeviceRunner::simdevice({"--device", device.root(), "screenshot", file},
                                                       {{"CHROMIUM", device.parent() + "/no-chromium"}});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(isOneLine(missing.err)) << missing.err;
    EXPECT_NE(missing.err.find("CHROMIUM"), std::string::npos) << missing.err;
    // The file name's ending decides here: .jpg is refused with status 1.
    EXPECT_EQ(device.run({"screenshot", device.parent() + "/shot.jpg"}).status, 1);

    // Without chromium the rest is skipped on a developer's machine, but with CI set the test goes
    // on and fails, so a build machine that lacks the browser does not pass unnoticed. The error
    // cases above have run by then in both cases.
    if (SimDeviceRunner::run("/bin/sh", {"-c", "command -v chromium"}).status != 0 && !std::getenv("CI"))
        GTEST_SKIP() << "no chromium on PATH";
    json shot = device.json({"screenshot", file});
    // The default model measures 390x844 points at 3x: 390 * 3 = 1170 and 844 * 3 = 2532.
    EXPECT_EQ(shot["width"], 1170);
    EXPECT_EQ(shot["height"], 2532);
    std::ifstream png(file, std::ios::binary);
    // The first 24 bytes of a PNG are enough: 8 of signature, 4 of chunk length, 4 of chunk type,
    // then width at 16 and height at 20.
    std::string head(24, '\0');
    png.read(head.data(), 24);
    // Starts at 1 because the signature's first byte is not a letter. The assertion also keeps the
    // size checks from reading the bytes of some other file.
    ASSERT_EQ(head.substr(1, 3), "PNG");
    // Reads four bytes with the most significant first, as PNG stores numbers. The cast to
    // unsigned char matters where char is signed: 1170 is stored as 00 00 04 92, and 0x92 would
    // otherwise turn negative and spoil the result. With it, 4 * 256 + 146 = 1170.
    auto be32 = [&](size_t at) {
        return (static_cast<unsigned char>(head[at]) << 24) | (static_cast<unsigned char>(head[at + 1]) << 16) |
               (static_cast<unsigned char>(head[at + 2]) << 8) | static_cast<unsigned char>(head[at + 3]);
    };
    EXPECT_EQ(be32(16), 1170u);
    EXPECT_EQ(be32(20), 2532u);

    // The Home-button models, whose frame is taller, at their pixels too.
    for (const auto& [model, width, height] : {std::tuple{"iphone-8", 750, 1334}, std::tuple{"ipad", 1620, 2160}}) {
        TempDevice other;
        ASSERT_TRUE(other.create({"--model", model}));
        ASSERT_TRUE(other.boot());
        json taken = other.json({"screenshot", other.parent() + "/shot.png"});
        EXPECT_EQ(taken["width"], width) << model << taken.dump();
        EXPECT_EQ(taken["height"], height) << model;
    }
}

TEST(SimDeviceTool, ATakenPortIsAnErrorThatLeavesTheDeviceDown) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_in addr{};
    // The port field is left at 0, so the system assigns a free one and getsockname reads it back.
    // A fixed number could already be in use on the machine.
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // The socket listens until boot has returned, so the port is taken for the whole attempt.
    ASSERT_EQ(::listen(s, 1), 0);
    socklen_t len = sizeof addr;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    const std::string port = std::to_string(ntohs(addr.sin_port));

    TempDevice device;
    ASSERT_TRUE(device.create());
    CommandResult r = device.run({"boot", "--port", port});
    ::close(s);
    EXPECT_EQ(r.status, 1) << r.describe();
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_TRUE(isOneLine(r.err)) << r.err;
    EXPECT_NE(r.err.find("port " + port), std::string::npos) << r.err;
    // The message has to offer the way out as well: port 0, which picks a free one.
    EXPECT_NE(r.err.find("--port 0"), std::string::npos) << r.err;
    // The failure must undo whatever boot had begun; otherwise the device would count as running
    // without a screen.
    EXPECT_EQ(device.json({"status"})["booted"], false);
}

} // namespace
} // namespace devicetest
