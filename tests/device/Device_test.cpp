// The simulated device across real processes: boot and shutdown, launchd's restarts, respring,
// the tools and the errors of simdevice.
#include "SimDeviceRunner.h"
#include "TempDevice.h"

#include "foundation/Array.h"
#include "foundation/Dictionary.h"
#include "foundation/PropertyList.h"
#include "foundation/String.h"
#include "sim/device/DeviceLayout.h"
#include "sim/device/DeviceProcesses.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace devicetest {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Polls about every 20 ms until the condition holds. The call after the loop catches a condition
// that came true during the last sleep. A slow check is not interrupted, so the wait can run past
// the timeout by the length of one or two checks.
bool waitFor(const std::function<bool()>& done, std::chrono::seconds timeout) {
    // The steady clock keeps the deadline right when the machine's wall clock is changed.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return done();
}

// Names the file behind another process's descriptor through its link in /proc. A process that is
// gone or a closed descriptor gives an empty string, which matches none of the expected paths.
std::string fdTarget(pid_t pid, int fd) {
    char buf[PATH_MAX];
    std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
    // readlink writes no terminating zero, so the string is built from the returned length.
    ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// A read error is recorded without ending the test, since EXPECT does not return. Callers
// therefore assert the result before they use it.
objc::Ref<ns::Dictionary> readPlist(const std::string& path) {
    auto r = ns::PropertyList::readFile(path);
    EXPECT_TRUE(r.error.empty()) << path << ": " << r.error;
    return objc::cast<ns::Dictionary>(r.value);
}

TEST(Device, BootsDetachedReportsItsProcessesAndShutsDownWithoutLeftovers) {
    TempDevice device;
    ASSERT_TRUE(device.create());
    CommandResult boot = device.run({"boot", "--port", "0"});
    ASSERT_EQ(boot.status, 0) << boot.describe();
    EXPECT_FALSE(boot.streamsHeldOpen) << "a device process inherited simdevice's output";
    EXPECT_NE(boot.out.find(device.root()), std::string::npos) << boot.out;

    json status = device.json({"status"});
    EXPECT_EQ(status["booted"], true);
    EXPECT_EQ(status["systemVersion"], "14.4.1");
    sim::DeviceLayout layout(device.root());
    sim::DeviceProcesses procs(layout);
    // Kept for after the shutdown, when neither the status nor pidOf gives these pids any more.
    std::vector<pid_t> pids;
    // launchd comes first because pids[0] is taken as its pid below, and the names checked after
    // the shutdown are matched to the pids by index.
    for (const char* name : {"launchd", "backboardd", "SpringBoard"}) {
        json p = TempDevice::processIn(status, name);
        ASSERT_TRUE(p.is_object()) << name << " missing from " << status.dump();
        EXPECT_EQ(p["running"], true) << name;
        ASSERT_TRUE(p["pid"].is_number()) << name;
        const pid_t pid = p["pid"].get<pid_t>();
        EXPECT_EQ(pid, device.pidOf(name)) << name;
        // This must hold while the device runs; otherwise the same check turning false after the
        // shutdown would prove nothing.
        EXPECT_TRUE(procs.isDeviceProcess(pid, name)) << name;
        // Detached: no terminal, no inherited streams; each process writes its own log.
        EXPECT_EQ(fdTarget(pid, 0), "/dev/null") << name;
        EXPECT_EQ(fdTarget(pid, 1), layout.logFile(name)) << name;
        EXPECT_EQ(fdTarget(pid, 2), layout.logFile(name)) << name;
        pids.push_back(pid);
    }
    // getsid(0) is the test's own session. In another session launchd is not hung up when the
    // caller's terminal closes.
    EXPECT_NE(::getsid(pids[0]), ::getsid(0)) << "launchd runs in a session of its own";
    EXPECT_EQ(TempDevice::processIn(status, "backboardd")["injected"], json::array()) << "the filter selects only SpringBoard";
    EXPECT_EQ(TempDevice::processIn(status, "SpringBoard")["injected"],
              (json{{{"name", "Corbelle"}, {"path", "/Library/MobileSubstrate/DynamicLibraries/Corbelle.dylib"}}}));

    CommandResult down = device.run({"shutdown"});
    ASSERT_EQ(down.status, 0) << down.describe();
    // An ended process may linger as a zombie until init reaps it; it runs nothing any more.
    const char* names[] = {"launchd", "backboardd", "SpringBoard"};
    // Asking isDeviceProcess, not kill with signal 0, matters here: kill also succeeds on a zombie
    // and would report an ended process as a survivor.
    for (size_t i = 0; i < pids.size(); ++i)
        EXPECT_FALSE(procs.isDeviceProcess(pids[i], names[i])) << names[i] << " survived shutdown";
    json after = device.json({"status"});
    EXPECT_EQ(after["booted"], false);
    EXPECT_EQ(after["processes"], json::array());
    for (const char* name : {"launchd", "backboardd", "SpringBoard"}) EXPECT_EQ(device.pidOf(name), 0) << name;

    // A shut-down device boots again.
    ASSERT_TRUE(device.boot());
    EXPECT_NE(device.pidOf("SpringBoard"), 0);
}

TEST(Device, LaunchdRestartsACrashedHomeScreenAlone) {
    TempDevice device;
    ASSERT_TRUE(device.create());
    ASSERT_TRUE(device.boot());
    // Both pids are noted before the crash, because a restart can be told from survival just by
    // comparing them.
    const pid_t oldHome = device.pidOf("SpringBoard");
    const pid_t backboard = device.pidOf("backboardd");
    sim::DeviceProcesses procs{sim::DeviceLayout(device.root())};
    // pidOf gives 0 for a process that is not running, and kill with pid 0 signals the caller's
    // whole process group. This check keeps the signal below from hitting the test itself.
    ASSERT_TRUE(procs.isDeviceProcess(oldHome, "SpringBoard"));
    // Sent from outside, the signal ends the home screen as a bad memory access would, with no
    // chance of an orderly shutdown.
    ASSERT_EQ(::kill(oldHome, SIGSEGV), 0);

    // Declared outside the lambda so that the failure message can print the last state seen.
    json home;
    ASSERT_TRUE(waitFor(
        [&] {
            home = TempDevice::processIn(device.json({"status"}), "SpringBoard");
            // Ready alone is not enough: right after the signal the status may still describe the
            // old process, so the pid must have changed as well.
            return home.value("ready", false) && home["pid"] != json(oldHome);
        },
        60s))
        << "no new SpringBoard: " << home.dump();
    EXPECT_EQ(device.pidOf("backboardd"), backboard) << "a home-screen crash leaves backboardd running";
    CommandResult screen = device.run({"screen"});
    EXPECT_EQ(screen.status, 0) << screen.describe();

    // The home screen's log shows both lives; launchd's shows the restart.
    CommandResult log = device.run({"log", "SpringBoard"});
    EXPECT_EQ(log.status, 0) << log.describe();
    // Finding the old pid shows that the restarted process appended to the log and did not
    // truncate it.
    EXPECT_NE(log.out.find("SpringBoard[" + std::to_string(oldHome) + "]"), std::string::npos) << log.out;
    EXPECT_NE(log.out.find("SpringBoard[" + std::to_string(device.pidOf("SpringBoard")) + "]"), std::string::npos) << log.out;
    CommandResult all = device.run({"log"});
    EXPECT_NE(all.out.find("==> launchd <=="), std::string::npos) << all.out;
    // (Under AddressSanitizer the crash ends in abort, so any signal will do.)
    EXPECT_NE(all.out.find("SpringBoard (pid " + std::to_string(oldHome) + ") ended by signal"), std::string::npos)
        << all.out;
    // The argument is a process name, not a path; one that climbs out of the log folder is
    // refused.
    EXPECT_EQ(device.run({"log", "../../etc/passwd"}).status, 1);
}

TEST(Device, RespringReturnsOnceTheNewHomeScreenAnswers) {
    // A root this long puts the control socket's path beyond what a socket address holds.
    TempDevice device(std::string(100, 'r'));
    // A Unix socket address on Linux has 108 bytes for its path. The assertion makes sure that the
    // long root really exceeds them, so the test cannot pass on a path that would have fitted.
    ASSERT_GT(sim::DeviceLayout(device.root()).socketFile("SpringBoard").size(), 108u);
    ASSERT_TRUE(device.create());
    ASSERT_TRUE(device.boot());
    const pid_t oldHome = device.pidOf("SpringBoard");
    const pid_t oldBackboard = device.pidOf("backboardd");

    CommandResult r = device.run({"respring"});
    ASSERT_EQ(r.status, 0) << r.describe();
    // No waiting here: respring returned only when the new home screen was ready.
    const pid_t home = device.pidOf("SpringBoard");
    // Checked apart from the comparison below, since the 0 of a home screen that is not running
    // would differ from the old pid too.
    EXPECT_NE(home, 0);
    EXPECT_NE(home, oldHome);
    // This is what sets a respring apart from a crash of the home screen: there backboardd keeps
    // its pid, here both processes are new.
    EXPECT_NE(device.pidOf("backboardd"), oldBackboard) << "respring stops backboardd";
    json status = device.json({"status"});
    EXPECT_EQ(TempDevice::processIn(status, "SpringBoard")["pid"], json(home));
    EXPECT_EQ(TempDevice::processIn(status, "SpringBoard")["ready"], true);
    CommandResult screen = device.run({"screen"});
    EXPECT_EQ(screen.status, 0) << screen.describe();
}

TEST(Device, DrivesTheHomeScreenAndFollowsSettingsWrittenOnTheDevice) {
    TempDevice device;
    ASSERT_TRUE(device.create());
    ASSERT_TRUE(device.boot());

    json screen = device.json({"screen"});
    EXPECT_EQ(screen["systemVersion"], "14.4.1");
    // The starting point for the menu checks: with no menu open yet, the one found later must come
    // from the long press.
    EXPECT_TRUE(screen["menu"].is_null());
    EXPECT_FALSE(screen["pages"].empty());

    json menu = device.json({"long-press", "com.apple.Maps"});
    EXPECT_EQ(menu["icon"]["bundleId"], "com.apple.Maps");
    EXPECT_FALSE(menu["rows"].empty());
    // Each command is a simdevice process of its own, so the open menu has to live in the home
    // screen and not in the tool.
    EXPECT_FALSE(device.json({"screen"})["menu"].is_null()) << "the menu stays open for the next command";
    // The title comes from the menu itself, so the tap does not depend on which row happens to be
    // first.
    const std::string firstRow = menu["rows"][0]["title"].get<std::string>();
    CommandResult tap = device.run({"tap-menu", firstRow});
    EXPECT_EQ(tap.status, 0) << tap.describe();
    EXPECT_TRUE(device.json({"screen"})["menu"].is_null());

    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // These cases rely on the tap above having closed the menu. With one still open, the second
    // would find its row and succeed.
    const Case errors[] = {
        {{"long-press", "com.example.nothing"}, "com.example.nothing"},
        {{"tap-menu", "Edit Home Screen"}, "menu"}, // none open
    };
    for (const auto& c : errors) {
        CommandResult e = device.run(c.args);
        EXPECT_NE(e.status, 0) << c.args[0] << ": " << e.describe();
        EXPECT_TRUE(e.out.empty()) << c.args[0];
        EXPECT_TRUE(isOneLine(e.err)) << c.args[0] << ": " << e.err;
        EXPECT_NE(e.err.find(c.says), std::string::npos) << c.args[0] << ": " << e.err;
    }
    // A menu is opened again so that the next tap fails for its unknown title and not for want of
    // a menu.
    ASSERT_EQ(device.run({"long-press", "com.apple.Maps"}).status, 0);
    CommandResult noRow = device.run({"tap-menu", "No Such Row"});
    EXPECT_NE(noRow.status, 0);
    EXPECT_TRUE(isOneLine(noRow.err)) << noRow.err;

    // Written by another process of the device; the very next menu shows it, without a restart.
    CommandResult w = device.run({"defaults", "write", "com.velmaro.corbelle", "corbelleLocalizedTitle", "-string", "Into a folder"});
    ASSERT_EQ(w.status, 0) << w.describe();
    json next = device.json({"long-press", "com.apple.Maps"});
    bool found = false;
    // An item without a title counts as an empty one and is passed over instead of throwing.
    for (const auto& item : next["items"]) found = found || item.value("title", "") == "Into a folder";
    EXPECT_TRUE(found) << next.dump();
}

TEST(Device, CommandErrorsAreOneLineAndNonZero) {
    TempDevice missing;
    TempDevice idle;
    ASSERT_TRUE(idle.create());
    struct Case {
        // One of two devices: "missing" was not created at all, "idle" was created but not booted.
        const TempDevice* device;
        std::vector<std::string> args;
        // In this table 2 stands for a command line that is malformed, such as an unknown command
        // or "12x" for -int, and 1 for a well-formed request that cannot be carried out, such as
        // reading the screen of an idle device.
        int status;
        std::string says;
    };
    const Case cases[] = {
        {&missing, {"status"}, 1, "no such device"},
        {&missing, {"boot"}, 1, "no such device"},
        {&missing, {"screen"}, 1, "no such device"},
        {&missing, {"defaults", "read", "com.velmaro.corbelle"}, 1, "no such device"},
        {&idle, {"screen"}, 1, "not booted"},
        {&idle, {"long-press", "com.apple.Maps"}, 1, "not booted"},
        {&idle, {"tap-menu", "Corbelle"}, 1, "not booted"},
        {&idle, {"respring"}, 1, "not booted"},
        {&idle, {"create"}, 1, "already exists"},
        {&idle, {"frobnicate"}, 2, "unknown command"},
        {&idle, {"long-press"}, 2, "usage"},
        {&idle, {"status", "extra"}, 2, "no arguments"},
        {&idle, {"defaults", "read", "no.such.domain"}, 1, "does not exist"},
        {&idle, {"defaults", "write", "a.b", "k", "-int", "12x"}, 2, "-int"},
        {&idle, {"defaults", "write", "a.b", "k", "-bool", "maybe"}, 2, "-bool"},
        {&idle, {"defaults", "write", "../../escape", "k", "v"}, 1, "invalid domain"},
    };
    for (const auto& c : cases) {
        CommandResult r = c.device->run(c.args);
        const std::string what = c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
        EXPECT_EQ(r.status, c.status) << what << ": " << r.describe();
        // Errors go to the error stream alone, so a script that parses the output does not meet a
        // message there.
        EXPECT_TRUE(r.out.empty()) << what << ": " << r.out;
        EXPECT_TRUE(isOneLine(r.err)) << what << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << what << ": " << r.err;
    }
    EXPECT_FALSE(fs::exists(missing.root())) << "commands other than create make no device";
    EXPECT_FALSE(fs::exists(idle.parent() + "/escape.plist"));
}

TEST(Device, CreateLaysOutTheSystemAndTheDeliverables) {
    TempDevice device;
    // The values differ from what a plain create gives, such as 14.4.1 for the version, so finding
    // them shows that the options were used.
    ASSERT_TRUE(device.create({"--system-version", "13.7", "--model", "iphone-8", "--locale", "ar_SA", "--debug-server"}));
    sim::DeviceLayout layout(device.root());

    auto version = readPlist(layout.systemVersionPlist());
    ASSERT_TRUE(version);
    EXPECT_EQ(ns::text(version->objectForKey("ProductVersion")), "13.7");
    EXPECT_EQ(ns::text(version->objectForKey("ProductName")), "iPhone OS");
    EXPECT_FALSE(ns::text(version->objectForKey("ProductBuildVersion")).empty());

    auto global = readPlist(layout.preferencesDir() + "/.GlobalPreferences.plist");
    ASSERT_TRUE(global);
    EXPECT_EQ(ns::text(global->objectForKey("AppleLocale")), "ar_SA");
    auto languages = objc::cast<ns::Array>(global->objectForKey("AppleLanguages"));
    ASSERT_TRUE(languages);
    // The language is the part of the locale before the underscore: "ar_SA" puts "ar" first in the
    // list.
    EXPECT_EQ(ns::text(languages->objectAt(0)), "ar");

    auto icons = readPlist(layout.iconStatePlist());
    ASSERT_TRUE(icons);
    EXPECT_TRUE(objc::cast<ns::Array>(icons->objectForKey("iconLists")));
    EXPECT_TRUE(objc::cast<ns::Array>(icons->objectForKey("buttonBar")));

    auto filter = readPlist(layout.injectionDir() + "/Corbelle.plist");
    ASSERT_TRUE(filter);
    // Without a "Filter" dictionary this yields a null object, so the assertion below reports it
    // instead of the test calling through a null reference.
    auto bundles = objc::cast<ns::Array>(
        objc::cast<ns::Dictionary>(filter->objectForKey("Filter")) ? objc::cast<ns::Dictionary>(filter->objectForKey("Filter"))->objectForKey("Bundles")
                                                                    : objc::Id());
    ASSERT_TRUE(bundles);
    // Exactly one bundle: a second entry would have the library loaded into other processes as
    // well, while the boot test expects backboardd to have none.
    EXPECT_EQ(bundles->count(), 1u);
    EXPECT_EQ(ns::text(bundles->objectAt(0)), "com.apple.springboard");
    EXPECT_TRUE(fs::is_regular_file(layout.injectionDir() + "/Corbelle.dylib"));
    EXPECT_TRUE(fs::exists(layout.injectionDir() + "/VLDebugServer.dylib"));
    EXPECT_FALSE(fs::exists(layout.path("/usr/lib/VLDebugClient.dylib"))) << "only installed when asked";
    // Takes the list from DeviceLayout, so an executable added there is checked here too. path
    // turns the device's path into one on this machine, and X_OK asks whether it may be run.
    for (const auto& e : sim::DeviceLayout::executables())
        EXPECT_EQ(::access(layout.path(e.devicePath).c_str(), X_OK), 0) << e.devicePath;

    json status = device.json({"status"});
    EXPECT_EQ(status["booted"], false);
    EXPECT_EQ(status["systemVersion"], "13.7");

    // The opposite choice on a second device: the client without the server, so that neither
    // option can bring in the other's library.
    TempDevice withClient;
    ASSERT_TRUE(withClient.create({"--debug-client"}));
    sim::DeviceLayout clientLayout(withClient.root());
    EXPECT_TRUE(fs::is_regular_file(clientLayout.path("/usr/lib/VLDebugClient.dylib")));
    EXPECT_FALSE(fs::exists(clientLayout.injectionDir() + "/VLDebugServer.dylib")) << "only installed when asked";
}

TEST(Device, CreateRefusesBadOptionsAndOccupiedDirectories) {
    TempDevice device;
    // Each pair is an option and a bad value: a part that is not a number, path separators, four
    // version parts where three are the most used here, and a locale of one letter.
    for (std::vector<std::string> bad : std::vector<std::vector<std::string>>{
             {"--system-version", "14.x"}, {"--system-version", "../1"}, {"--system-version", ""},
             {"--system-version", "1.2.3.4"}, {"--locale", "en/US"}, {"--locale", "e"}}) {
        std::vector<std::string> args{"create"};
        args.insert(args.end(), bad.begin(), bad.end());
        CommandResult r = device.run(args);
        EXPECT_NE(r.status, 0) << bad[0] << " " << bad[1];
        EXPECT_TRUE(isOneLine(r.err)) << r.err;
        // Also keeps the rounds apart: if a refused create left a device behind, the next one
        // could fail because the device exists and not because of its own bad value.
        EXPECT_FALSE(sim::DeviceLayout(device.root()).exists()) << bad[1];
    }
    // A directory holding anything else is never taken over, nor cleaned up.
    fs::create_directories(device.root());
    std::ofstream(device.root() + "/keep.txt") << "mine";
    CommandResult r = device.run({"create"});
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(fs::exists(device.root() + "/keep.txt"));
    EXPECT_FALSE(sim::DeviceLayout(device.root()).exists());
}

TEST(Device, TheDefaultDeviceIsMadeOnFirstUseAndTheEnvironmentPicksAnother) {
    // Not created: it lends its folder for the data directory and its root as the name of a device
    // that does not exist.
    TempDevice scratch;
    const std::string data = scratch.parent() + "/data";
    // XDG_DATA_HOME moves the default device into the scratch folder, so the test neither uses nor
    // creates one in the user's own data directory.
    CommandResult r = SimDeviceRunner::simdevice({"status"}, {{"XDG_DATA_HOME", data}, {"SIMDEVICE_DEVICE", ""}});
    ASSERT_EQ(r.status, 0) << r.describe();
    EXPECT_TRUE(sim::DeviceLayout(data + "/simdevice/default").exists());
    EXPECT_EQ(json::parse(r.out)["booted"], false);

    // The default device exists by now in the same data directory, so the failure also shows that
    // a missing named device does not fall back to it.
    CommandResult other = SimDeviceRunner::simdevice({"status"}, {{"XDG_DATA_HOME", data}, {"SIMDEVICE_DEVICE", scratch.root()}});
    EXPECT_NE(other.status, 0) << "an explicitly named device is not made on first use";
    EXPECT_NE(other.err.find(scratch.root()), std::string::npos) << other.err;
}

TEST(Device, DefaultsToolReadsWritesAndDeletesThroughTheStore) {
    TempDevice device;
    ASSERT_TRUE(device.create());
    const std::string domain = "com.example.tool";
    // One write for each type. "-42" is taken as a value despite its dash, and "bare" has no type
    // option, which makes it a string.
    for (std::vector<std::string> w : std::vector<std::vector<std::string>>{
             {"flag", "-bool", "NO"}, {"count", "-int", "-42"}, {"title", "-string", "A b"}, {"bare", "text"}}) {
        std::vector<std::string> args{"defaults", "write", domain};
        args.insert(args.end(), w.begin(), w.end());
        CommandResult r = device.run(args);
        ASSERT_EQ(r.status, 0) << w[0] << ": " << r.describe();
    }
    EXPECT_TRUE(fs::exists(sim::DeviceLayout(device.root()).preferencesDir() + "/" + domain + ".plist"));
    // Comparing the whole domain shows that each write kept the keys written before it, and that
    // types survive: NO comes back as false and -42 as a number.
    EXPECT_EQ(device.json({"defaults", "read", domain}),
              (json{{"flag", false}, {"count", -42}, {"title", "A b"}, {"bare", "text"}}));
    EXPECT_EQ(device.json({"defaults", "read", domain, "count"}), json(-42));

    ASSERT_EQ(device.run({"defaults", "delete", domain, "count"}).status, 0);
    CommandResult gone = device.run({"defaults", "read", domain, "count"});
    EXPECT_NE(gone.status, 0);
    EXPECT_TRUE(isOneLine(gone.err)) << gone.err;
    EXPECT_NE(device.run({"defaults", "delete", domain, "count"}).status, 0) << "deleting a missing key fails";
    ASSERT_EQ(device.run({"defaults", "delete", domain}).status, 0);
    // A deleted domain reads as an empty object, unlike "no.such.domain" in the error table, which
    // was not written and is refused.
    EXPECT_EQ(device.json({"defaults", "read", domain}), json::object());
}

TEST(Device, KillallSignalsOnlyTheDevicesOwnProcesses) {
    TempDevice device;
    ASSERT_TRUE(device.create());
    sim::DeviceLayout layout(device.root());
    // A stale pid file naming a process that is not the device's.
    pid_t stranger = ::fork();
    ASSERT_GE(stranger, 0);
    if (stranger == 0) {
        ::execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Ends and reaps the child however the test is left, including the early return of a failed
    // ASSERT; otherwise it would sleep on or stay a zombie.
    struct Reap {
        pid_t pid;
        ~Reap() {
            ::kill(pid, SIGKILL);
            int st;
            ::waitpid(pid, &st, 0);
        }
    } reap{stranger};
    std::ofstream(layout.pidFile("SpringBoard")) << stranger << "\n";
    // launchd's file gets the same pid because the shutdown at the end is tested too, not just
    // killall.
    std::ofstream(layout.pidFile("launchd")) << stranger << "\n";

    const std::string killall = layout.executablePath("killall");
    // Tries the device's process by name, the same with a signal, the real name of the stranger's
    // program, and a path. The stale file must not be believed, and the last two name nothing that
    // belongs to the device.
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {"SpringBoard"}, {"-KILL", "SpringBoard"}, {"sleep"}, {"../../../bin/sleep"}}) {
        // The tool is started directly from this machine, so SIMDEVICE_ROOT tells it which device
        // it belongs to.
        CommandResult r = SimDeviceRunner::run(killall, args, {{"SIMDEVICE_ROOT", device.root()}});
        EXPECT_EQ(r.status, 1) << args.back() << ": " << r.describe();
    }
    CommandResult down = device.run({"shutdown"});
    EXPECT_EQ(down.status, 0) << "a device that is not booted is shut down already: " << down.describe();
    int st = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs and its pid once it has ended.
    // The child sleeps 60 seconds, so the commands above have to finish within that time.
    EXPECT_EQ(::waitpid(stranger, &st, WNOHANG), 0) << "the stranger was signalled";
}

} // namespace
} // namespace devicetest
