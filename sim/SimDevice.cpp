/*
 * Carries out commands on one device: create, boot, shut down, respring, status, requests to a
 * process, logs and the defaults tool. Whether the device is booted is read from launchd's lock at
 * each check, and pids are looked up through DeviceProcesses when needed. boot() prepares the
 * folders and screen settings, starts launchd detached, waits for its lock and then for
 * SpringBoard to answer; after that, requests reach the processes through ControlClient.
 */
#include "SimDevice.h"

#include "ControlClient.h"
#include "ControlProtocol.h"
#include "DeviceProcesses.h"
#include "LaunchdLock.h"
#include "SettingsCommand.h"
#include "Spawn.h"
#include "screen/ScreenAddress.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;

namespace sim {

namespace {

using Clock = std::chrono::steady_clock;
using Process = ControlProtocol::Process;
using Result = ControlProtocol::Result;

constexpr auto bootTimeout = 90s; // a sanitizer build starts slowly
constexpr auto requestTimeout = 30s;

} // namespace

bool SimDevice::booted() const { return LaunchdLock::holder(layout_.launchdLock()) != 0; }

void SimDevice::requireBooted() const {
    if (!booted()) throw std::runtime_error("device is not booted: " + root_);
}

void SimDevice::create(const DeviceOptions& options) {
    if (exists()) throw std::runtime_error("a device already exists at " + root_);
    DeviceInstaller(layout_).create(options);
}

// Waits for a SpringBoard other than `previous` to answer. Fails when launchd ends meanwhile.
pid_t SimDevice::waitForHomeScreen(pid_t previous) {
    const pid_t pid = ControlClient::waitUntilReady(layout_, Process::springBoard, bootTimeout, previous, [this] {
        if (!booted()) throw std::runtime_error("the device's launchd ended; see " + layout_.logFile("launchd"));
    });
    // A pid of 0 means that bootTimeout ran out with no answer from a new SpringBoard.
    if (pid == 0) throw std::runtime_error("the home screen did not come up in time; see " + layout_.logFile(Process::springBoard));
    return pid;
}

// The address backboardd announced for the screen, once the one running now has announced it.
std::string SimDevice::screenAddress() const {
    const auto deadline = Clock::now() + 10s;
    while (Clock::now() < deadline) {
        // The pid is looked up on each pass, since backboardd may not have started yet or may be
        // restarted during the wait.
        pid_t pid = DeviceProcesses(layout_).runningPid(Process::backboardd);
        if (auto a = pid ? screen::ScreenAddress::of(layout_, pid) : std::nullopt)
            return a->error.empty() ? "Screen: " + a->url : "Screen not served: " + a->error;
        std::this_thread::sleep_for(20ms);
    }
    // Running out of time gives a text and no exception, so a boot still succeeds without an
    // address.
    return "Screen: backboardd has not announced its address; see " + layout_.logFile(Process::backboardd);
}

SimDevice::Boot SimDevice::boot(const std::optional<screen::ScreenConfig>& screenConfig) {
    if (booted()) {
        // The screen settings are read at boot, so giving them for a running device is an error
        // and they are not silently dropped.
        if (screenConfig)
            throw std::runtime_error("the device is already booted; --port and --host apply at boot (shut it down first)");
        const pid_t pid = waitForHomeScreen(0);
        return {true, pid, screenAddress()};
    }
    DeviceInstaller(layout_).refresh();
    std::error_code ec;
    fs::create_directories(layout_.runDir(), ec);
    fs::create_directories(layout_.logDir(), ec);
    // Written before launchd starts, with defaults when none were given, so that the settings of
    // an earlier boot do not carry over.
    screenConfig.value_or(screen::ScreenConfig{}).write(layout_);
    // The address announced in an earlier boot goes as well, before a new backboardd can write its
    // own.
    fs::remove(screen::ScreenAddress::file(layout_), ec);

    SpawnOptions o;
    o.executable = layout_.executablePath("launchd");
    o.args = {"launchd"};
    o.env = Spawn::environmentWithRoot(layout_.root());
    o.workingDir = layout_.root();
    o.logFile = layout_.logFile("launchd");
    std::string error;
    if (Spawn::detached(o, &error) < 0) throw std::runtime_error("cannot start launchd: " + error);

    const auto deadline = Clock::now() + 10s;
    // The lock must be seen first: waitForHomeScreen() takes a device that is not booted for one
    // whose launchd has ended.
    while (!booted()) {
        if (Clock::now() >= deadline) throw std::runtime_error("launchd did not start; see " + layout_.logFile("launchd"));
        std::this_thread::sleep_for(10ms);
    }
    const pid_t pid = waitForHomeScreen(0);
    return {false, pid, screenAddress()};
}

bool SimDevice::shutdown() {
    const pid_t holder = LaunchdLock::holder(layout_.launchdLock());
    if (holder == 0) return false;
    DeviceProcesses procs(layout_);
    // The holder is checked before it is signalled, so that some other process that has the file
    // locked is not ended.
    if (!procs.isDeviceProcess(holder, "launchd"))
        throw std::runtime_error("the lock of " + root_ + " is held by a process that is not the device's launchd");
    ::kill(holder, SIGTERM);
    // launchd gives its jobs 5 seconds (stopGrace) before SIGKILL, so 30 leaves room for an
    // orderly end.
    auto deadline = Clock::now() + 30s;
    while (booted() && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
    if (booted()) {
        // launchd did not finish: end it and its jobs the hard way, each checked again first.
        for (const char* name : {Process::springBoard, Process::backboardd}) procs.signal(name, SIGKILL);
        // Up to 30 seconds have passed since the first check, and the number may belong to another
        // process by now.
        if (procs.isDeviceProcess(holder, "launchd")) ::kill(holder, SIGKILL);
        deadline = Clock::now() + 10s;
        while (booted() && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
        if (booted()) throw std::runtime_error("the device did not shut down");
    }
    return true;
}

pid_t SimDevice::respring() {
    requireBooted();
    DeviceProcesses procs(layout_);
    // Read before the signal: the old SpringBoard may still answer for a moment, and
    // waitForHomeScreen() has to pass over it.
    const pid_t previous = procs.runningPid(Process::springBoard);
    // Ending backboardd is enough, as launchd then stops SpringBoard and starts both again.
    if (procs.signal(Process::backboardd, SIGTERM) == 0) throw std::runtime_error("backboardd is not running on " + root_);
    return waitForHomeScreen(previous);
}

json SimDevice::status() {
    const bool isBooted = booted();
    json processes = json::array();
    if (isBooted) {
        DeviceProcesses procs(layout_);
        for (const char* name : {"launchd", Process::backboardd, Process::springBoard}) {
            const pid_t pid = procs.runningPid(name);
            json p{{"name", name}, {"pid", pid ? json(pid) : json(nullptr)}, {"running", pid != 0}};
            // launchd is not asked for a report; its list is given as empty.
            if (std::string(name) == "launchd") {
                p["injected"] = json::array();
            } else if (pid != 0) {
                try {
                    // Waits 10 seconds and not requestTimeout, so a process that hangs holds up
                    // the status for less time.
                    const json report =
                        ControlClient::call(layout_, name, ControlProtocol::request(ControlProtocol::Command::status), 10s);
                    p["ready"] = true;
                    p["injected"] = report.value(Result::injected, json::array());
                    if (report.contains(Result::replacedMethods)) p["replacedMethods"] = report[Result::replacedMethods];
                    if (!report.value(Result::injectionFailures, json::array()).empty())
                        p["injectionFailures"] = report[Result::injectionFailures];
                } catch (const std::exception&) {
                    // A process that runs but does not answer is reported and does not fail the
                    // command. Null says that its injected list is unknown, where [] would say
                    // that it is empty.
                    p["ready"] = false;
                    p["injected"] = nullptr;
                }
            }
            processes.push_back(p);
        }
    }
    json out{{"device", root_}, {"booted", isBooted}, {"systemVersion", layout_.systemVersion()}, {"processes", processes}};
    // The screen's address as the running backboardd announced it (null when none serves).
    const pid_t backboardd = isBooted ? DeviceProcesses(layout_).runningPid(Process::backboardd) : 0;
    const auto address = backboardd ? screen::ScreenAddress::of(layout_, backboardd) : std::nullopt;
    // Null covers a device that is not booted, an address not announced yet and one announced with
    // an error.
    out["screen"] = address && address->error.empty() ? json(address->url) : json(nullptr);
    return out;
}

json SimDevice::call(const std::string& process, const json& request) {
    requireBooted();
    return ControlClient::call(layout_, process, request, requestTimeout);
}

json SimDevice::openSettings(const std::vector<std::string>& rows) {
    requireBooted();
    return SettingsCommand::open(layout_, rows, requestTimeout);
}

std::vector<std::string> SimDevice::processesWithLogs() const {
    std::vector<std::string> names;
    // Names come in the order of executables(); those without a log file are left out.
    for (const auto& e : DeviceLayout::executables())
        if (fs::exists(layout_.logFile(e.name))) names.push_back(e.name);
    return names;
}

void SimDevice::writeLog(const std::string& process, std::ostream& out) const {
    // Only the device's own process names: the argument never becomes a path.
    if (!DeviceLayout::executable(process)) throw std::runtime_error("no such process on the device: " + process);
    if (!fs::exists(layout_.logFile(process))) throw std::runtime_error("no log for " + process + " yet");
    // Copies the log byte for byte as it stands now; nothing waits for later lines.
    std::ifstream in(layout_.logFile(process), std::ios::binary);
    out << std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()) << std::flush;
}

// The device's own defaults tool, run as a process of the device; its output and status pass through.
int SimDevice::runDefaults(const std::vector<std::string>& args) const {
    const std::string tool = layout_.executablePath("defaults");
    std::vector<std::string> argv{"defaults"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = Spawn::environmentWithRoot(layout_.root());
    // These point into argv and env, which must stay unchanged until the spawn is done.
    std::vector<char*> a, e;
    for (auto& s : argv) a.push_back(s.data());
    a.push_back(nullptr);
    for (auto& s : env) e.push_back(s.data());
    e.push_back(nullptr);
    // The child writes to the same standard output, so text buffered here has to go out first to
    // keep the order.
    std::cout.flush();
    pid_t pid = 0;
    if (int rc = ::posix_spawn(&pid, tool.c_str(), nullptr, nullptr, a.data(), e.data()); rc != 0)
        throw std::runtime_error("cannot run the device's defaults tool: " + std::string(std::strerror(rc)));
    int st = 0;
    while (::waitpid(pid, &st, 0) < 0)
        if (errno != EINTR) throw std::runtime_error("lost the device's defaults tool");
    if (WIFEXITED(st)) return WEXITSTATUS(st);
    // Unlike in HostCommand::run(), an end by signal is an error here and not a status above 128.
    throw std::runtime_error("the device's defaults tool ended by signal " + std::to_string(WTERMSIG(st)));
}

} // namespace sim
