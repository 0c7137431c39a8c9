// simdevice and the device's defaults tool under hostile arguments, and boots and shutdowns of
// one device racing each other.
#include "SimDeviceRunner.h"
#include "TempDevice.h"

#include "foundation/Dictionary.h"
#include "foundation/PropertyList.h"
#include "foundation/String.h"
#include "sim/device/DeviceLayout.h"
#include "sim/device/DeviceProcesses.h"
#include "sim/screen/ScreenConfig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

namespace devicetest {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(1ms);
    }
    return done();
}

bool anyDeviceProcess(const TempDevice& device) {
    sim::DeviceProcesses procs{sim::DeviceLayout(device.root())};
    for (const char* name : {"launchd", "backboardd", "SpringBoard"})
        if (procs.runningPid(name)) return true;
    return false;
}

// Whatever an argument holds, an error is one line of our own, and a write that succeeded says
// nothing on standard error.
TEST(CommandLine, ErrorsAreOneLineOfOurOwnWhateverTheArgumentsHold) {
    TempDevice device;
    ASSERT_TRUE(device.create());
    const std::string domain = "com.example.hostile";
    struct Case {
        std::vector<std::string> args; // after --device <root>, unless it starts with --device
        int status;
        std::string says;
    };
    const Case cases[] = {
        {{"fro\nbnicate"}, 2, "unknown command: \"fro\\nbnicate\""},
        {{"log", "launchd\nSpringBoard"}, 1, "no such process on the device: \"launchd\\nSpringBoard\""},
        {{"status", "a\nb"}, 2, "(got \"a\\nb\")"},
        {{"defaults", "read", "com.a\nb"}, 1, "invalid domain name \"com.a\\nb\""},
        {{"defaults", "read", domain + "x", "k"}, 1, "does not exist"},
        {{"defaults", "write", domain, "k", "-int", "1\n2"}, 2, "(got \"1\\n2\")"},
        {{"defaults", "write", domain, "k", "-\x1b[2J", "v"}, 2, "unknown value type \"-\\x1B[2J\""},
        {{"defaults", "write", domain, "k", "\xff\xfe"}, 2, "not valid UTF-8"},
        {{"defaults", "write", domain, "k", "(a,\nb"}, 2, "cannot read \"(a,\\nb\" as a property list"},
        {{"long-press", "com.apple.\xc3"}, 2, "not valid UTF-8"},
        {{"--device=", "status"}, 2, "--device needs a directory"},
        {{"--device", "", "status"}, 2, "--device needs a directory"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        if (args[0].rfind("--device", 0) != 0) args.insert(args.begin(), {"--device", device.root()});
        // A default device must never be made for a mistaken --device.
        CommandResult r = SimDeviceRunner::simdevice(args, {{"XDG_DATA_HOME", device.parent() + "/data"}});
        SCOPED_TRACE(c.says);
        EXPECT_EQ(r.status, c.status) << r.describe();
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_TRUE(isOneLine(r.err)) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("json"), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(device.parent() + "/data"));

    // A write onto an unreadable domain keeps the bad file aside; the warning goes to the log.
    const sim::DeviceLayout layout(device.root());
    std::ofstream(layout.preferencesDir() + "/" + domain + ".plist") << "not a property list";
    CommandResult written = device.run({"defaults", "write", domain, "title", "Folders"});
    EXPECT_EQ(written.status, 0) << written.describe();
    EXPECT_EQ(written.err, "");
    EXPECT_TRUE(fs::exists(layout.preferencesDir() + "/" + domain + ".plist.corrupt"));
    CommandResult log = device.run({"log", "defaults"});
    EXPECT_NE(log.out.find("using defaults"), std::string::npos) << log.describe();

    // Large writes until the domain would outgrow what its readers take: that one is refused in
    // one line, and every earlier value is still there. An argument holds at most 128 KiB, so the
    // domain starts a few writes short of the limit.
    const size_t chunk = 120 * 1024;
    const std::string file = layout.preferencesDir() + "/" + domain + ".plist";
    auto seeded = ns::mutableDictionary();
    seeded->set("title", ns::str("Folders"));
    seeded->set("pad", ns::str(std::string(ns::PropertyList::maxFileSize - 3 * chunk, 'p')));
    ASSERT_TRUE(ns::PropertyList::writeFileAtomically(file, seeded));
    int refused = 0;
    for (int i = 0; i < 12 && !refused; ++i) {
        CommandResult r = device.run({"defaults", "write", domain, "large" + std::to_string(i),
                                      std::string(chunk, static_cast<char>('a' + i))});
        if (r.status == 0) continue;
        refused = i;
        EXPECT_TRUE(isOneLine(r.err)) << r.err;
        EXPECT_NE(r.err.find("more than the " + std::to_string(ns::PropertyList::maxFileSize)), std::string::npos)
            << r.err;
    }
    ASSERT_GT(refused, 0);
    const json title = device.json({"defaults", "read", domain, "title"});
    EXPECT_EQ(title.dump(), "\"Folders\"");
    auto back = ns::PropertyList::readFile(file);
    auto dict = objc::cast<ns::Dictionary>(back.value);
    ASSERT_TRUE(dict) << back.error;
    EXPECT_EQ(dict->count(), static_cast<size_t>(refused) + 2) << "every write before the refused one";
}

// A shutdown that comes while a boot is under way waits for it and shuts the device down: it
// never reports "not booted" for a device that then comes up.
TEST(BootAndShutdown, AShutdownDuringABootWaitsForItAndShutsTheDeviceDown) {
    TempDevice device;
    ASSERT_TRUE(device.create());
    const std::string screenFile = screen::ScreenConfig::file(sim::DeviceLayout(device.root()));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::remove(screenFile);
        auto boot = std::async(std::launch::async, [&] { return device.run({"boot", "--port", "0"}); });
        // The boot is under way once it wrote the screen's settings, just before it starts launchd.
        ASSERT_TRUE(waitFor([&] { return fs::exists(screenFile); }, 30s));
        CommandResult down = device.run({"shutdown"});
        CommandResult up = boot.get();
        EXPECT_EQ(up.status, 0) << up.describe();
        EXPECT_EQ(down.status, 0) << down.describe();
        EXPECT_EQ(json::parse(down.out, nullptr, false).value("wasBooted", false), true) << down.describe();
        EXPECT_EQ(device.json({"status"}).value("booted", true), false);
        EXPECT_TRUE(waitFor([&] { return !anyDeviceProcess(device); }, 10s));
    }
}

// Two boots at once: one boots, the other finds the device booted (and, being given a port,
// says that the port applies only at boot); neither trips over the other's files.
TEST(BootAndShutdown, TwoBootsAtOnceShareNothingAndAgree) {
    TempDevice device;
    ASSERT_TRUE(device.create());
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        auto other = std::async(std::launch::async, [&] { return device.run({"boot", "--port", "0"}); });
        const CommandResult results[] = {device.run({"boot", "--port", "0"}), other.get()};
        int booted = 0;
        for (const CommandResult& r : results) {
            const json out = json::parse(r.out, nullptr, false);
            if (r.status == 0 && out.is_object() && out.value("wasBooted", true) == false) {
                ++booted;
                EXPECT_EQ(out.value("springBoardPid", 0), device.pidOf("SpringBoard")) << r.out;
            } else {
                EXPECT_NE(r.err.find("already booted"), std::string::npos) << r.describe();
                EXPECT_TRUE(isOneLine(r.err)) << r.err;
            }
        }
        EXPECT_EQ(booted, 1);
        ASSERT_EQ(device.run({"shutdown"}).status, 0);
    }
}

// A boot whose home screen never answers gives up after its time and leaves nothing running.
TEST(BootAndShutdown, ABootThatGivesUpStopsWhatItStarted) {
    TempDevice device;
    ASSERT_TRUE(device.create());
    const sim::DeviceLayout layout(device.root());
    // A folder in place of the home screen's control socket: it cannot listen, so never answers.
    const fs::path socket = layout.socketFile("SpringBoard");
    fs::create_directories(socket);
    std::ofstream(socket / "in the way").close();

    CommandResult r = SimDeviceRunner::simdevice({"--device", device.root(), "boot", "--port", "0"},
                                                 {{"SIMDEVICE_BOOT_TIMEOUT", "3"}});
    EXPECT_EQ(r.status, 1) << r.describe();
    EXPECT_TRUE(isOneLine(r.err)) << r.err;
    EXPECT_NE(r.err.find("shut down again"), std::string::npos) << r.err;
    EXPECT_EQ(device.json({"status"}).value("booted", true), false);
    EXPECT_TRUE(waitFor([&] { return !anyDeviceProcess(device); }, 10s)) << "the boot left device processes running";

    fs::remove_all(socket);
    EXPECT_TRUE(device.boot()) << "the device boots once the fault is gone";
}

} // namespace
} // namespace devicetest
