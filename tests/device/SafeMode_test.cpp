// A home screen that crashes comes back in safe mode, with nothing injected, as on a phone with
// the loader; a requested restart comes back normally, without launchd's back-off.
#include "TempDevice.h"

#include "sim/device/DeviceLayout.h"
#include "sim/device/DeviceProcesses.h"
#include "sim/launchd/Launchd.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace devicetest {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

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
    EXPECT_EQ(TempDevice::processIn(before, "SpringBoard")["replacedMethods"].size(), 5u);

    const pid_t crashed = device.pidOf("SpringBoard");
    ASSERT_TRUE(sim::DeviceProcesses(sim::DeviceLayout(device.root())).isDeviceProcess(crashed, "SpringBoard"));
    ASSERT_EQ(::kill(crashed, SIGSEGV), 0);

    json status = device.statusOnceANewHomeScreenAnswers(crashed);
    ASSERT_FALSE(status.is_discarded());
    EXPECT_EQ(status["safeMode"], true);
    const json home = TempDevice::processIn(status, "SpringBoard");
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
    json after = device.statusOnceANewHomeScreenAnswers(safeHome);
    ASSERT_FALSE(after.is_discarded());
    EXPECT_EQ(after["safeMode"], false);
    EXPECT_EQ(TempDevice::processIn(after, "SpringBoard")["injected"], corbelle);
    EXPECT_EQ(TempDevice::processIn(after, "SpringBoard")["replacedMethods"].size(), 5u);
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
    EXPECT_EQ(TempDevice::processIn(status, "SpringBoard")["injected"], json::array());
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

// A C++ exception out of an injected library's replaced method is uncaught in the home screen, as
// on the phone: the process ends and comes back in safe mode.
TEST(SafeMode, AnExtensionsCppExceptionEndsTheHomeScreen) {
    TempDevice device;
    ASSERT_TRUE(device.create());
    const sim::DeviceLayout layout(device.root());
    std::filesystem::copy_file(THROWING_EXTENSION, layout.injectionDir() + "/Throwing.dylib");
    std::ofstream(layout.injectionDir() + "/Throwing.plist") << "{ Filter = { Bundles = ( com.apple.springboard ); }; }\n";
    ASSERT_TRUE(device.boot());
    const pid_t first = device.pidOf("SpringBoard");
    ASSERT_EQ(device.json({"status"})["safeMode"], false);

    CommandResult pressed = device.run({"long-press", "com.apple.Maps"});
    EXPECT_NE(pressed.status, 0) << "the home screen answered as if nothing happened: " << pressed.describe();
    json status = device.statusOnceANewHomeScreenAnswers(first);
    EXPECT_EQ(status["safeMode"], true);
    EXPECT_EQ(status["lastCrash"]["signal"], "SIGABRT");
    const std::string log = device.run({"log", "SpringBoard"}).out;
    EXPECT_NE(log.find("terminating due to uncaught exception of type std::runtime_error: the extension's own C++ exception"),
              std::string::npos)
        << log;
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
        json status = device.statusOnceANewHomeScreenAnswers(old);
        ASSERT_FALSE(status.is_discarded());
        EXPECT_EQ(status["safeMode"], c.safe);
        EXPECT_EQ(TempDevice::processIn(status, "SpringBoard")["injected"], c.safe ? json::array() : corbelle);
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

// What launchd logged of one life of the home screen: how long it ran by launchd's own clock,
// and how many quick endings in a row it counted when it ended (0: it started the next at once).
struct RecordedEnding {
    bool found = false;
    long ranForMs = 0;
    int quickCount = 0;
};

RecordedEnding recordedEnding(const std::string& launchdLog, pid_t pid) {
    RecordedEnding r;
    const std::string life = "SpringBoard (pid " + std::to_string(pid) + ") ";
    size_t at = launchdLog.find(life + "ended by signal ");
    if (at == std::string::npos) at = launchdLog.find(life + "exited with status ");
    if (at == std::string::npos) return r;
    const size_t lineEnd = launchdLog.find('\n', at);
    const std::string line = launchdLog.substr(at, lineEnd == std::string::npos ? std::string::npos : lineEnd - at);
    const size_t after = line.rfind(" after ");
    if (after == std::string::npos || line.compare(line.size() - 3, 3, " ms") != 0) return r;
    r.found = true;
    r.ranForMs = std::stol(line.substr(after + 7));
    // What launchd said about the next start, before it made it.
    const size_t nextStart = launchdLog.find("started SpringBoard (pid", at);
    const std::string until = launchdLog.substr(at, nextStart == std::string::npos ? std::string::npos : nextStart - at);
    const std::string counted = "SpringBoard ended ";
    if (const size_t c = until.find(counted); c != std::string::npos && until.find(" in quick succession", c) != std::string::npos)
        r.quickCount = std::stoi(until.substr(c + counted.size()));
    return r;
}

// The home screen that launchd starts after `previous`, the moment its pid file names it.
pid_t nextHomeScreen(const TempDevice& device, pid_t previous) {
    const sim::DeviceProcesses processes{sim::DeviceLayout(device.root())};
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
        const pid_t pid = processes.runningPid("SpringBoard");
        if (pid != 0 && pid != previous) return pid;
        std::this_thread::sleep_for(1ms);
    }
    ADD_FAILURE() << "launchd started no home screen after " << previous;
    return 0;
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
    ASSERT_FALSE(device.statusOnceANewHomeScreenAnswers(beforeKillall).is_discarded());

    CommandResult log = device.run({"log", "launchd"});
    EXPECT_EQ(log.out.find("in quick succession"), std::string::npos) << "a requested restart was delayed:\n" << log.out;
    EXPECT_EQ(device.json({"status"})["lastCrash"], nullptr);

    // Crashes and requested endings of the home screen itself, each as soon as launchd has started
    // it. Whether launchd counts an ending depends on how long that life was, which a loaded
    // machine stretches; so each is judged by the length launchd itself logged. Only crashes
    // count, a long life starts afresh, and a requested ending neither counts nor starts afresh.
    // A round proves the counting when all its lives were quick (two crashes counted with
    // requested endings between them); it is tried again, from the count launchd has, otherwise.
    const sim::DeviceProcesses processes(layout);
    const int round[] = {SIGSEGV, SIGTERM, SIGTERM, SIGSEGV};
    int expectedCount = 0; // nothing but requested endings since boot
    bool proven = false;
    for (int attempt = 0; attempt < 3 && !proven; ++attempt) {
        SCOPED_TRACE("round " + std::to_string(attempt));
        // The home screen of the last round (or of the killall) ends as asked, however long it ran.
        pid_t home = device.pidOf("SpringBoard");
        ASSERT_TRUE(processes.isDeviceProcess(home, "SpringBoard"));
        ASSERT_EQ(::kill(home, SIGTERM), 0);
        std::vector<std::pair<pid_t, int>> ended{{home, SIGTERM}};
        for (int sig : round) {
            home = nextHomeScreen(device, home);
            ASSERT_NE(home, 0);
            ASSERT_EQ(::kill(home, sig), 0);
            ended.emplace_back(home, sig);
        }
        ASSERT_NE(nextHomeScreen(device, home), 0);

        log = device.run({"log", "launchd"});
        bool allQuick = true;
        for (size_t i = 0; i < ended.size(); ++i) {
            const auto [pid, sig] = ended[i];
            SCOPED_TRACE("ending " + std::to_string(i) + ", pid " + std::to_string(pid) + ", signal " + std::to_string(sig));
            const RecordedEnding r = recordedEnding(log.out, pid);
            ASSERT_TRUE(r.found) << log.out;
            const bool quick = r.ranForMs < std::chrono::milliseconds(sim::Launchd::quickExit).count();
            if (i > 0) allQuick = allQuick && quick;
            if (sig == SIGSEGV) expectedCount = quick ? expectedCount + 1 : 0;
            EXPECT_EQ(r.quickCount, sig == SIGSEGV ? expectedCount : 0) << "ran for " << r.ranForMs << " ms\n" << log.out;
        }
        proven = allQuick;
    }
    EXPECT_TRUE(proven) << "in three rounds, some home screen lived " << sim::Launchd::quickExit.count()
                        << " ms or more by launchd's clock before its signal arrived";
}

} // namespace
// A library built for the phone (a Mach-O file for arm64, as the phone build makes) is refused
// with one line naming it; the home screen runs on, Corbelle injected.
TEST(SafeMode, ALibraryBuiltForThePhoneIsRefusedAndTheHomeScreenRunsOn) {
    TempDevice device;
    ASSERT_TRUE(device.create());
    const sim::DeviceLayout layout(device.root());
    std::string macho = std::string("\xcf\xfa\xed\xfe\x0c\x00\x00\x01\x00\x00\x00\x00\x06\x00\x00\x00", 16) + std::string(64, '\0');
    std::ofstream(layout.injectionDir() + "/APhoneBuild.dylib", std::ios::binary) << macho;
    std::ofstream(layout.injectionDir() + "/APhoneBuild.plist") << "{ Filter = { Bundles = ( com.apple.springboard ); }; }\n";
    ASSERT_TRUE(device.boot());
    const json home = device.process("SpringBoard");
    ASSERT_EQ(home["injected"].size(), 1u) << home.dump();
    EXPECT_EQ(device.run({"long-press", "com.apple.Maps"}).status, 0);
    const std::string log = device.run({"log", "SpringBoard"}).out;
    const std::string line = "/Library/MobileSubstrate/DynamicLibraries/APhoneBuild.dylib: built for the phone (Mach-O arm64), not for this device";
    const size_t at = log.find(line);
    EXPECT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "one line";
}

} // namespace devicetest
