// A home screen that crashes comes back in safe mode, with nothing injected, as on a phone with
// the loader; a requested restart comes back normally, without launchd's back-off.
#include "TempDevice.h"

#include "sim/DeviceLayout.h"
#include "sim/DeviceProcesses.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace devicetest {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

json processEntry(const json& status, const std::string& name) {
    for (const auto& p : status.value("processes", json::array()))
        if (p.value("name", "") == name) return p;
    return json();
}

// The status once a home screen other than `previous` answers; a discarded value on time-out.
json statusOnceANewHomeScreenAnswers(const TempDevice& device, pid_t previous) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    json status;
    while (std::chrono::steady_clock::now() < deadline) {
        status = device.json({"status"});
        const json home = processEntry(status, "SpringBoard");
        if (home.value("ready", false) && home["pid"] != json(previous)) return status;
        std::this_thread::sleep_for(20ms);
    }
    ADD_FAILURE() << "no new home screen answered: " << status.dump();
    return json(json::value_t::discarded);
}

const json corbelle = {{{"name", "Corbelle"}, {"path", "/Library/MobileSubstrate/DynamicLibraries/Corbelle.dylib"}}};

json safeModeAlert(const json& screen) {
    for (const auto& a : screen.value("alerts", json::array()))
        if (a.value("title", "") == "Safe Mode") return a;
    return json();
}

TEST(SafeMode, ASegmentationFaultGivesSafeModeUntilRespring) {
    TempDevice device;
    ASSERT_TRUE(device.create());
    ASSERT_TRUE(device.boot());
    json before = device.json({"status"});
    EXPECT_EQ(before["safeMode"], false);
    EXPECT_EQ(before["lastCrash"], nullptr);
    EXPECT_EQ(processEntry(before, "SpringBoard")["replacedMethods"].size(), 5u);

    const pid_t crashed = device.pidOf("SpringBoard");
    ASSERT_TRUE(sim::DeviceProcesses(sim::DeviceLayout(device.root())).isDeviceProcess(crashed, "SpringBoard"));
    ASSERT_EQ(::kill(crashed, SIGSEGV), 0);

    json status = statusOnceANewHomeScreenAnswers(device, crashed);
    ASSERT_FALSE(status.is_discarded());
    EXPECT_EQ(status["safeMode"], true);
    const json home = processEntry(status, "SpringBoard");
    EXPECT_EQ(home["safeMode"], true);
    EXPECT_EQ(home["injected"], json::array()) << "the loader injects nothing in safe mode";
    EXPECT_EQ(home["replacedMethods"], json::array());
    const json crash = status["lastCrash"];
    EXPECT_EQ(crash["process"], "SpringBoard");
    EXPECT_EQ(crash["pid"], json(crashed));
    EXPECT_EQ(crash["signal"], "SIGSEGV");
    EXPECT_EQ(crash["exception"], nullptr);
    EXPECT_EQ(crash["reason"], "Segmentation fault");
    EXPECT_TRUE(crash["time"].is_string());

    CommandResult log = device.run({"log", "SpringBoard"});
    EXPECT_NE(log.out.find("SpringBoard[" + std::to_string(crashed) + "]: crashed: SIGSEGV"), std::string::npos) << log.out;
    EXPECT_NE(log.out.find("safe mode: no extensions are loaded"), std::string::npos) << log.out;

    json alert = safeModeAlert(device.json({"screen"}));
    ASSERT_TRUE(alert.is_object()) << "no safe-mode alert";
    EXPECT_NE(alert["message"].get<std::string>().find("extension crashed the home screen"), std::string::npos) << alert;
    EXPECT_EQ(alert["buttons"], (json{{{"title", "Respring"}, {"style", "default"}}, {{"title", "OK"}, {"style", "cancel"}}}));

    // "Respring" restarts the home screen as a respring does, out of safe mode.
    const pid_t safeHome = device.pidOf("SpringBoard");
    ASSERT_EQ(device.run({"press", "Respring"}).status, 0);
    json after = statusOnceANewHomeScreenAnswers(device, safeHome);
    ASSERT_FALSE(after.is_discarded());
    EXPECT_EQ(after["safeMode"], false);
    EXPECT_EQ(processEntry(after, "SpringBoard")["injected"], corbelle);
    EXPECT_EQ(processEntry(after, "SpringBoard")["replacedMethods"].size(), 5u);
    EXPECT_EQ(after["lastCrash"]["pid"], json(crashed)) << "the crash stays recorded";
    EXPECT_FALSE(safeModeAlert(device.json({"screen"})).is_object());
}

TEST(SafeMode, AnExtensionsUncaughtExceptionIsTheCrashShown) {
    TempDevice device;
    ASSERT_TRUE(device.create());
    const sim::DeviceLayout layout(device.root());
    std::filesystem::copy_file(CRASHING_EXTENSION, layout.injectionDir() + "/Crashing.dylib");
    std::ofstream(layout.injectionDir() + "/Crashing.plist") << "{ Filter = { Bundles = ( com.apple.springboard ); }; }\n";
    ASSERT_TRUE(device.boot()) << "boot returns once the home screen answers, in safe mode here";

    json status = device.json({"status"});
    EXPECT_EQ(status["safeMode"], true);
    EXPECT_EQ(processEntry(status, "SpringBoard")["injected"], json::array());
    const json crash = status["lastCrash"];
    EXPECT_EQ(crash["process"], "SpringBoard");
    EXPECT_EQ(crash["signal"], "SIGABRT");
    EXPECT_EQ(crash["exception"], "NSRangeException");
    EXPECT_EQ(crash["reason"], "*** -[__NSArrayM objectAtIndex:]: index 7 beyond bounds [0 .. 2]");
    const std::string crashed = "SpringBoard[" + std::to_string(crash["pid"].get<pid_t>()) + "]: ";
    CommandResult log = device.run({"log", "SpringBoard"});
    for (const std::string& line : {crashed + "injected /Library/MobileSubstrate/DynamicLibraries/Crashing.dylib",
                                    crashed + "*** Terminating app due to uncaught exception 'NSRangeException'"})
        EXPECT_NE(log.out.find(line), std::string::npos) << line << "\n" << log.out;
    EXPECT_TRUE(safeModeAlert(device.json({"screen"})).is_object());
}

TEST(SafeMode, CrashSignalsGiveSafeModeAndRequestedEndingsANormalRestart) {
    TempDevice device;
    ASSERT_TRUE(device.create());
    ASSERT_TRUE(device.boot());
    struct Case {
        const char* name;
        int signal;
        bool safe;
    };
    const Case cases[] = {
        {"SIGBUS", SIGBUS, true}, {"SIGKILL", SIGKILL, false}, {"SIGILL", SIGILL, true},
        {"SIGTERM", SIGTERM, false}, {"SIGABRT", SIGABRT, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const pid_t old = device.pidOf("SpringBoard");
        ASSERT_EQ(::kill(old, c.signal), 0);
        json status = statusOnceANewHomeScreenAnswers(device, old);
        ASSERT_FALSE(status.is_discarded());
        EXPECT_EQ(status["safeMode"], c.safe);
        EXPECT_EQ(processEntry(status, "SpringBoard")["injected"], c.safe ? json::array() : corbelle);
        EXPECT_EQ(safeModeAlert(device.json({"screen"})).is_object(), c.safe);
        if (c.safe) {
            EXPECT_EQ(status["lastCrash"]["signal"], c.name);
            EXPECT_EQ(status["lastCrash"]["pid"], json(old));
            // simdevice respring leaves safe mode too.
            ASSERT_EQ(device.run({"respring"}).status, 0);
            EXPECT_EQ(device.json({"status"})["safeMode"], false);
        } else {
            EXPECT_NE(status["lastCrash"]["pid"], json(old)) << "not a crash";
        }
    }
}

TEST(SafeMode, RequestedRestartsAreNotCountedAsCrashes) {
    TempDevice device;
    ASSERT_TRUE(device.create());
    ASSERT_TRUE(device.boot());
    for (int i = 0; i < 4; ++i) ASSERT_EQ(device.run({"respring"}).status, 0) << "respring " << i;
    const sim::DeviceLayout layout(device.root());
    const std::string killall = layout.executablePath("killall");
    const pid_t beforeKillall = device.pidOf("SpringBoard");
    CommandResult k = SimDeviceRunner::run(killall, {"backboardd"}, {{"SIMDEVICE_ROOT", device.root()}});
    ASSERT_EQ(k.status, 0) << k.describe();
    ASSERT_FALSE(statusOnceANewHomeScreenAnswers(device, beforeKillall).is_discarded());

    CommandResult log = device.run({"log", "launchd"});
    EXPECT_EQ(log.out.find("in quick succession"), std::string::npos) << "a requested restart was delayed:\n" << log.out;
    EXPECT_EQ(device.json({"status"})["lastCrash"], nullptr);

    // Two quick crashes in a row are: the second start waits.
    for (int i = 0; i < 2; ++i) {
        const pid_t old = device.pidOf("SpringBoard");
        ASSERT_EQ(::kill(old, SIGSEGV), 0);
        ASSERT_FALSE(statusOnceANewHomeScreenAnswers(device, old).is_discarded());
    }
    log = device.run({"log", "launchd"});
    EXPECT_NE(log.out.find("SpringBoard ended 2 time(s) in quick succession"), std::string::npos) << log.out;
}

} // namespace
} // namespace devicetest
