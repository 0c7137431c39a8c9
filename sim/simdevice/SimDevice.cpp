#include "SimDevice.h"

#include "ToolFiles.h"

#include "sim/control/ControlClient.h"
#include "sim/control/ControlProtocol.h"
#include "sim/device/CrashReport.h"
#include "sim/packages/DevicePackages.h"
#include "sim/device/DeviceProcesses.h"
#include "sim/launchd/LaunchdLock.h"
#include "sim/device/MessageText.h"
#include "sim/device/NotifyWait.h"
#include "sim/device/PidFile.h"
#include "sim/screenjson/ScreenJson.h"
#include "Screenshot.h"
#include "SettingsCommand.h"
#include "sim/device/Spawn.h"
#include "sim/screen/ScreenAddress.h"
#include "uikit/DeviceModel.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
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

constexpr auto defaultBootTimeout = 90s; // a sanitizer build starts slowly
constexpr auto requestTimeout = 30s;

// How long a boot waits for the home screen: SIMDEVICE_BOOT_TIMEOUT seconds when set.
std::chrono::seconds bootTimeout() {
    const char* text = std::getenv("SIMDEVICE_BOOT_TIMEOUT");
    if (!text || !*text) return defaultBootTimeout;
    int seconds = 0;
    const char* end = text + std::strlen(text);
    auto [stop, ec] = std::from_chars(text, end, seconds);
    if (ec != std::errc() || stop != end || seconds < 1 || seconds > 3600)
        throw std::runtime_error("SIMDEVICE_BOOT_TIMEOUT must be a whole number of seconds from 1 to 3600");
    return std::chrono::seconds(seconds);
}

// Held by a simdevice while it boots or shuts the device down, so that the two never interleave:
// a shutdown that comes during a boot waits for it and then shuts the device down, a second boot
// waits and then finds the device booted, and no two boots install files at the same time. An
// flock, so the kernel drops it however its holder ends.
class OperationLock {
public:
    explicit OperationLock(const DeviceLayout& layout) {
        std::error_code ec;
        fs::create_directories(layout.runDir(), ec);
        const std::string path = layout.runDir() + "/simdevice.lock";
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
        // Long enough for another boot to finish or give up.
        const auto deadline = Clock::now() + bootTimeout() + 30s;
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || Clock::now() >= deadline) {
                ::close(fd_);
                throw std::runtime_error("another simdevice is still booting or shutting down the device at " +
                                         MessageText::quoted(layout.root()));
            }
            std::this_thread::sleep_for(20ms);
        }
    }
    ~OperationLock() { ::close(fd_); }
    OperationLock(const OperationLock&) = delete;
    OperationLock& operator=(const OperationLock&) = delete;

private:
    int fd_ = -1;
};

bool booted(const DeviceLayout& layout) { return LaunchdLock::holder(layout.launchdLock()) != 0; }

// Waits until nothing holds the device's launchd lock; false when it is still held at the deadline.
bool waitUntilDown(const DeviceLayout& layout, Clock::duration patience) {
    const auto deadline = Clock::now() + patience;
    while (booted(layout) && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
    return !booted(layout);
}

// Stops the launchd that holds the lock, the hard way when it does not finish in time.
void stopLaunchd(const DeviceLayout& layout, pid_t holder) {
    DeviceProcesses procs(layout);
    if (!procs.isDeviceProcess(holder, "launchd"))
        throw std::runtime_error("the lock of " + layout.root() + " is held by a process that is not the device's launchd");
    ::kill(holder, SIGTERM);
    if (waitUntilDown(layout, 30s)) return;
    // launchd did not finish: end it and its jobs the hard way, each checked again first.
    for (const char* name : {Process::springBoard, Process::backboardd}) procs.signal(name, SIGKILL);
    if (procs.isDeviceProcess(holder, "launchd")) ::kill(holder, SIGKILL);
    if (!waitUntilDown(layout, 10s)) throw std::runtime_error("the device did not shut down");
}

// After a boot gave up: stops the launchd it started, whether or not that took the lock yet.
// Its jobs end with it (they get SIGTERM when their parent ends).
void stopStarted(const DeviceLayout& layout, pid_t launchd) {
    if (LaunchdLock::holder(layout.launchdLock()) == launchd) return stopLaunchd(layout, launchd);
    DeviceProcesses procs(layout);
    if (!procs.isDeviceProcess(launchd, "launchd")) return; // it ended on its own
    ::kill(launchd, SIGTERM);
    const auto deadline = Clock::now() + 5s;
    while (procs.isDeviceProcess(launchd, "launchd") && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
    if (procs.isDeviceProcess(launchd, "launchd")) ::kill(launchd, SIGKILL);
    waitUntilDown(layout, 10s);
}


// Whether one of the ending signals waits for the process (it blocks them and reads them from
// its run loop, so a signal sent is pending until then).
bool endingSignalPending(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const unsigned long long ending = (1ull << (SIGTERM - 1)) | (1ull << (SIGINT - 1)) | (1ull << (SIGHUP - 1));
    while (std::getline(in, line))
        if (line.rfind("ShdPnd:", 0) == 0 || line.rfind("SigPnd:", 0) == 0)
            if (std::stoull(line.substr(7), nullptr, 16) & ending) return true;
    return false;
}

// Whether a copy of the device's killall runs now.
bool killallRunning(const DeviceLayout& layout) {
    const std::string killall = layout.executablePath("killall");
    DIR* proc = ::opendir("/proc");
    if (!proc) return false;
    bool found = false;
    while (dirent* e = ::readdir(proc)) {
        if (e->d_name[0] < '1' || e->d_name[0] > '9') continue;
        if (DeviceProcesses::executableOf(static_cast<pid_t>(std::atoi(e->d_name))) == killall) {
            found = true;
            break;
        }
    }
    ::closedir(proc);
    return found;
}

} // namespace

bool SimDevice::booted() const { return sim::booted(layout_); }

std::string SimDevice::model() const {
    const std::string m = layout_.markerValue("model");
    return m.empty() ? ui::DeviceModel::defaultModel().identifier : m;
}

void SimDevice::requireBooted() const {
    if (!booted()) throw std::runtime_error("device is not booted: " + root_);
}

void SimDevice::requireShutDown(const char* what) const {
    if (booted()) throw std::runtime_error(std::string("the device is booted; shut it down before ") + what + " it (simdevice shutdown)");
}

json SimDevice::create(const DeviceOptions& options) {
    if (exists()) throw std::runtime_error("a device already exists at " + root_);
    DeviceInstaller(layout_).create(options);
    return {{"device", root_},   {"created", true},          {"systemVersion", options.systemVersion},
            {"locale", options.locale}, {"model", options.model}, {"packages", packages()}};
}

json SimDevice::erase() {
    OperationLock lock(layout_);
    requireShutDown("erasing");
    DeviceOptions options = DeviceInstaller(layout_).recordedOptions();
    // The new device is made beside the old one; the old one goes only once the new one stands.
    // Both folders are new ones of this erase (mkdtemp): whatever else stands beside the device
    // is not ours to touch.
    auto madeBeside = [&](const char* what) {
        std::string name = root_ + "." + what + ".XXXXXX";
        if (!::mkdtemp(name.data())) throw std::runtime_error("cannot erase " + root_ + ": " + std::strerror(errno));
        return name;
    };
    const std::string fresh = madeBeside("erasing");
    std::error_code ec;
    std::string old;
    try {
        old = madeBeside("erased");
        DeviceInstaller(DeviceLayout(fresh)).create(options);
    } catch (...) {
        fs::remove_all(fresh, ec);
        if (!old.empty()) fs::remove(old, ec);
        throw;
    }
    // The old device takes the place of the empty folder made for it.
    fs::rename(root_, old, ec);
    if (ec) {
        fs::remove_all(fresh, ec);
        fs::remove(old, ec);
        throw std::runtime_error("cannot erase " + root_ + ": " + ec.message());
    }
    fs::rename(fresh, root_, ec);
    if (ec) {
        std::error_code back;
        fs::rename(old, root_, back);
        fs::remove_all(fresh, back);
        throw std::runtime_error("cannot erase " + root_ + ": " + ec.message());
    }
    fs::remove_all(old, ec);
    return {{"device", root_}, {"erased", true}, {"systemVersion", options.systemVersion}, {"locale", options.locale},
            {"model", options.model}};
}

void SimDevice::deleteDevice() {
    std::optional<OperationLock> lock(std::in_place, layout_);
    requireShutDown("deleting");
    std::error_code ec;
    // The marker first: a half-removed directory is no device any more.
    fs::remove(layout_.markerFile(), ec);
    if (ec) throw std::runtime_error("cannot delete " + root_ + ": " + ec.message());
    lock.reset();
    fs::remove_all(root_, ec);
    if (ec) throw std::runtime_error("cannot delete all of " + root_ + ": " + ec.message());
}

// Waits for a SpringBoard other than `previous` to answer. Fails when launchd ends meanwhile;
// `starting`, the launchd a boot started, counts as running until it holds the device's lock.
pid_t SimDevice::waitForHomeScreen(pid_t previous, pid_t starting) {
    const pid_t pid = ControlClient::waitUntilReady(layout_, Process::springBoard, bootTimeout(), previous, [this, starting] {
        if (!booted() && !DeviceProcesses(layout_).isDeviceProcess(starting, "launchd"))
            throw std::runtime_error("the device's launchd ended; see " + layout_.logFile("launchd"));
    });
    if (pid == 0) throw std::runtime_error("the home screen did not come up in time; see " + layout_.logFile(Process::springBoard));
    return pid;
}

// The address the running backboardd announced for the screen. One that could not serve it is an
// error; a port that is taken is named.
std::string SimDevice::waitForScreenAddress(int port) {
    const auto deadline = Clock::now() + 10s;
    NotifyWait watch(layout_); // backboardd posts that it is ready once it has announced it
    while (Clock::now() < deadline) {
        const pid_t pid = DeviceProcesses(layout_).runningPid(Process::backboardd);
        if (auto a = pid ? screen::ScreenAddress::of(layout_, pid) : std::nullopt) {
            if (a->error.empty()) return a->url;
            if (a->error.find("in use") != std::string::npos)
                throw std::runtime_error("port " + std::to_string(port) +
                                         " is taken, so the screen cannot be served: boot with --port P for another, "
                                         "or --port 0 for a free one");
            throw std::runtime_error("the screen cannot be served: " + a->error);
        }
        watch.waitForPost(deadline);
    }
    throw std::runtime_error("backboardd has not announced the screen's address; see " + layout_.logFile(Process::backboardd));
}

// A save the device was killed in the middle of leaves its temporary file (".IconState.plist.Ab3xYz",
// ".<domain>.plist.Ab3xYz", see ns::AtomicFile) beside the file it was replacing; no process of a
// device that is not booted is writing one, so a boot clears them.
void SimDevice::clearLeftoverSaves() const {
    static const std::regex leftover(R"(\..+\.plist\.[A-Za-z0-9]{6})");
    for (const std::string& dir : {layout_.preferencesDir(), fs::path(layout_.iconStatePlist()).parent_path().string()}) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir, ec)) {
            std::error_code ignored;
            if (std::regex_match(e.path().filename().string(), leftover) && e.is_regular_file(ignored)) fs::remove(e.path(), ignored);
        }
    }
}

SimDevice::Boot SimDevice::boot(const std::optional<screen::ScreenConfig>& screenConfig) {
    OperationLock lock(layout_);
    if (booted()) {
        if (screenConfig)
            throw std::runtime_error("the device is already booted; --port and --host apply at boot (shut it down first)");
        const pid_t pid = waitForHomeScreen(0);
        return {true, pid, waitForScreenAddress(screen::ScreenConfig::read(layout_).port)};
    }
    DeviceInstaller(layout_).refresh();
    clearLeftoverSaves();
    std::error_code ec;
    fs::create_directories(layout_.runDir(), ec);
    fs::create_directories(layout_.logDir(), ec);
    const screen::ScreenConfig config = screenConfig.value_or(screen::ScreenConfig{});
    config.write(layout_);
    fs::remove(screen::ScreenAddress::file(layout_), ec);

    SpawnOptions o;
    o.executable = layout_.executablePath("launchd");
    o.args = {"launchd"};
    o.env = Spawn::environmentWithRoot(layout_.root());
    // The screen's page comes from this simdevice's tree (ToolFiles), wherever it now is; every
    // process of the boot inherits the variable through launchd.
    const std::string assets = std::string(screen::ScreenConfig::assetsVariable) + "=";
    std::erase_if(o.env, [&](const std::string& e) { return e.rfind(assets, 0) == 0; });
    o.env.push_back(assets + ToolFiles::screenAssetsDir());
    o.workingDir = layout_.root();
    o.logFile = layout_.logFile("launchd");
    std::string error;
    const pid_t launchd = Spawn::detached(o, &error);
    if (launchd < 0) throw std::runtime_error("cannot start launchd: " + error);

    try {
        const pid_t pid = waitForHomeScreen(0, launchd);
        // A device whose screen nobody can reach is not left running either.
        return {false, pid, waitForScreenAddress(config.port)};
    } catch (const std::exception& e) {
        // A boot that gives up leaves the device as it found it: down.
        std::string stopped = "the device was shut down again";
        try {
            stopStarted(layout_, launchd);
        } catch (const std::exception& stop) {
            stopped = std::string("stopping it failed too: ") + stop.what();
        }
        throw std::runtime_error(std::string(e.what()) + "; " + stopped);
    }
}

bool SimDevice::shutdown() {
    OperationLock lock(layout_);
    const pid_t holder = LaunchdLock::holder(layout_.launchdLock());
    if (holder == 0) return false;
    stopLaunchd(layout_, holder);
    return true;
}

pid_t SimDevice::respring() {
    requireBooted();
    DeviceProcesses procs(layout_);
    const pid_t previous = procs.runningPid(Process::springBoard);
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
            if (std::string(name) == "launchd") {
                p["injected"] = json::array();
            } else if (pid != 0) {
                try {
                    const json report =
                        ControlClient::call(layout_, name, ControlProtocol::request(ControlProtocol::Command::status), 10s);
                    p["ready"] = true;
                    p["injected"] = report.value(Result::injected, json::array());
                    if (report.contains(Result::replacedMethods)) p["replacedMethods"] = report[Result::replacedMethods];
                    if (!report.value(Result::injectionFailures, json::array()).empty())
                        p["injectionFailures"] = report[Result::injectionFailures];
                    if (report.contains(Result::safeMode)) p[Result::safeMode] = report[Result::safeMode];
                } catch (const std::exception&) {
                    p["ready"] = false;
                    p["injected"] = nullptr;
                }
            }
            processes.push_back(p);
        }
    }
    json out{{"device", root_},
             {"booted", isBooted},
             {"systemVersion", layout_.systemVersion()},
             {"model", model()},
             {"processes", processes}};
    addCrashState(out, processes);
    out["model"] = modelDescription();
    // The screen's address as the running backboardd announced it (null when none serves).
    const pid_t backboardd = isBooted ? DeviceProcesses(layout_).runningPid(Process::backboardd) : 0;
    const auto address = backboardd ? screen::ScreenAddress::of(layout_, backboardd) : std::nullopt;
    out["screen"] = address && address->error.empty() ? json(address->url) : json(nullptr);
    return out;
}

// Whether the running home screen is in safe mode (false while none answers), and the device's
// last recorded crash (null when there has been none).
void SimDevice::addCrashState(json& status, const json& processes) const {
    bool safeMode = false;
    for (const auto& p : processes)
        if (p.value(Result::name, "") == Process::springBoard) safeMode = p.value(Result::safeMode, false);
    status[Result::safeMode] = safeMode;
    status["lastCrash"] = CrashReport::last(layout_);
}

// The device's model as its processes see it (the default one when its description is missing).
json SimDevice::modelDescription() const {
    const ui::DeviceModel* m = ui::DeviceModel::named(model());
    return ScreenJson::model(m ? *m : ui::DeviceModel::defaultModel());
}

json SimDevice::list(const std::string& dataDir) {
    json devices = json::array();
    std::error_code ec;
    std::vector<fs::path> dirs;
    for (const auto& e : fs::directory_iterator(dataDir, ec))
        if (e.is_directory(ec)) dirs.push_back(e.path());
    std::sort(dirs.begin(), dirs.end());
    for (const auto& dir : dirs) {
        SimDevice d(dir.string());
        if (!d.exists()) continue;
        const bool isBooted = d.booted();
        const pid_t backboardd = isBooted ? DeviceProcesses(d.layout_).runningPid(Process::backboardd) : 0;
        const auto address = backboardd ? screen::ScreenAddress::of(d.layout_, backboardd) : std::nullopt;
        devices.push_back({{"name", dir.filename().string()},
                           {"device", d.root()},
                           {"systemVersion", d.systemVersion()},
                           {"model", d.model()},
                           {"booted", isBooted},
                           {"screen", address && address->error.empty() ? json(address->url) : json(nullptr)}});
    }
    return devices;
}

json SimDevice::call(const std::string& process, const json& request) {
    requireBooted();
    if (process == Process::settings) return callSettings(request);
    return ControlClient::call(layout_, process, request, requestTimeout);
}

// The Settings app is started on demand and nobody restarts it: a command that ends it gets no
// answer, so the error tells what its log says it died of instead of the socket's words.
json SimDevice::callSettings(const json& request) {
    DeviceProcesses procs(layout_);
    const pid_t pid = procs.runningPid(Process::settings);
    const std::string logFile = layout_.logFile(Process::settings);
    std::error_code ec;
    const uintmax_t logStart = pid ? fs::file_size(logFile, ec) : 0;
    try {
        return ControlClient::call(layout_, Process::settings, request, requestTimeout);
    } catch (const ControlError& e) {
        if (!e.unavailable() || pid == 0) throw;
        // Wait for SpringBoard to reap it too (it clears the pid file then), so that whoever asks
        // next finds no Settings app rather than the pid of one that has just died.
        const auto deadline = Clock::now() + 2s;
        const auto gone = [&] {
            return !procs.isDeviceProcess(pid, Process::settings) && PidFile::read(layout_.pidFile(Process::settings)) != pid;
        };
        while (!gone() && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
        if (procs.isDeviceProcess(pid, Process::settings)) throw;
        std::string text;
        if (std::ifstream in(logFile, std::ios::binary); in && !ec) {
            in.seekg(static_cast<std::streamoff>(logStart));
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        const CrashReport ended = CrashReport::of(Process::settings, pid, SIGABRT, text);
        if (!ended.exception) throw std::runtime_error("the Settings app ended while it handled the command; see " + logFile);
        throw std::runtime_error("the Settings app ended: *** Terminating app due to uncaught exception '" + *ended.exception +
                                 "', reason: '" + ended.reason + "'");
    }
}

json SimDevice::input(const json& event) {
    using P = ControlProtocol;
    return call(Process::backboardd, P::request(P::Command::event, {{P::Argument::event, event}}));
}

json SimDevice::openSettings(const std::vector<std::string>& rows) {
    requireBooted();
    return SettingsCommand::open(layout_, rows, requestTimeout);
}

json SimDevice::settingsTap(const std::string& title) {
    using P = ControlProtocol;
    requireBooted();
    DeviceProcesses procs(layout_);
    const pid_t backboardd = procs.runningPid(Process::backboardd);
    const pid_t home = procs.runningPid(Process::springBoard);
    json pane = callSettings(P::request(P::Command::settingsTap, {{P::Argument::title, title}}));
    // A button that restarts the home screen starts the device's killall (as the pane's Respring
    // does), which has started by the time the reply comes. Once it is done, backboardd has
    // ended, is ending, or still holds the signal.
    const auto deadline = Clock::now() + requestTimeout;
    while (killallRunning(layout_) && Clock::now() < deadline) std::this_thread::sleep_for(5ms);
    const bool restarting = backboardd != 0 && (!procs.isDeviceProcess(backboardd, Process::backboardd) ||
                                                endingSignalPending(backboardd) ||
                                                ControlClient::waitUntilReady(layout_, Process::backboardd, 2s) != backboardd);
    if (restarting && pane.is_object()) {
        pane["resprung"] = true;
        pane["springBoardPid"] = waitForHomeScreen(home);
    }
    return pane;
}

json SimDevice::screenshot(const std::string& file) {
    requireBooted();
    const pid_t backboardd = DeviceProcesses(layout_).runningPid(Process::backboardd);
    const auto address = backboardd ? screen::ScreenAddress::of(layout_, backboardd) : std::nullopt;
    if (!address || !address->error.empty()) throw std::runtime_error("the device's screen is not served now");
    const ui::DeviceModel* m = ui::DeviceModel::named(model());
    if (!m) throw std::runtime_error("the device's model " + MessageText::quoted(model()) + " is not one this build draws");
    Screenshot::take(address->url, *m, file);
    return {{"file", fs::absolute(file).string()}, {"width", m->points.width * m->scale},
            {"height", m->points.height * m->scale}, {"model", m->identifier}};
}

json SimDevice::respringIfBooted() {
    if (!booted()) return nullptr;
    return respring();
}

json SimDevice::installPackage(const std::string& file) {
    DeviceInstaller(layout_).ensurePackageDatabase();
    const auto names = DevicePackages(layout_).install({file});
    json installed = json::array();
    for (const auto& p : packages())
        if (std::find(names.begin(), names.end(), p["package"].get<std::string>()) != names.end()) installed.push_back(p);
    json out{{"device", root_}, {"installed", installed}};
    out["springBoardPid"] = respringIfBooted();
    return out;
}

json SimDevice::removePackage(const std::string& package) {
    DevicePackages(layout_).remove(package);
    json out{{"device", root_}, {"removed", package}};
    out["springBoardPid"] = respringIfBooted();
    return out;
}

json SimDevice::packages() const { return DevicePackages(layout_).list(); }

// The device's own defaults tool, run as a process of the device; its output and status pass through.
int SimDevice::runDefaults(const std::vector<std::string>& args) const {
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
        throw std::runtime_error("cannot run the device's defaults tool: " + std::string(std::strerror(rc)));
    int st = 0;
    while (::waitpid(pid, &st, 0) < 0)
        if (errno != EINTR) throw std::runtime_error("lost the device's defaults tool");
    if (WIFEXITED(st)) return WEXITSTATUS(st);
    throw std::runtime_error("the device's defaults tool ended by signal " + std::to_string(WTERMSIG(st)));
}

} // namespace sim
