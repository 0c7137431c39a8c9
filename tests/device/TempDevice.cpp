/*
 * Runs simdevice commands against one temporary device root and turns their failures into test
 * failures. The other commands go through run(), which puts the root in front of the arguments,
 * while pidOf() reads the pid file directly. Failures are added without stopping the test, so
 * callers assert on the returned bool or check for a discarded value. create() has to come before
 * boot(), and the destructor shuts down whatever device exists by then.
 */
#include "TempDevice.h"

#include "sim/device/DeviceLayout.h"
#include "sim/device/DeviceProcesses.h"
#include "sim/device/PidFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <thread>

namespace devicetest {

// Only names the path. parent_ is declared before root_ in the class, so it is ready to be used
// here.
TempDevice::TempDevice(std::string nameSuffix) : root_(parent_.path("/device" + nameSuffix)) {}

TempDevice::~TempDevice() {
    // A test that never created its device, or was skipped, has nothing to shut down. parent_ is
    // destroyed after this body, so the pid files are still there to read.
    if (sim::DeviceLayout(root_).exists()) {
        CommandResult r = run({"shutdown"});
        if (r.status != 0) ADD_FAILURE() << "shutdown of the test device failed: " << r.describe();
        sim::DeviceLayout layout(root_);
        sim::DeviceProcesses procs(layout);
        bool killed = false;
        // signal() stands left of ||, so it runs for every name; with killed first, the loop would
        // stop signalling after the first hit.
        for (const char* name : {"launchd", "SpringBoard", "backboardd", "Preferences"}) killed = procs.signal(name, SIGKILL) || killed;
        if (killed) {
            ADD_FAILURE() << "device processes were still running after shutdown; killed them";
            // Gives the killed processes a moment to end before the directory is removed.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
}

CommandResult TempDevice::run(const std::vector<std::string>& args) const {
    std::vector<std::string> all{"--device", root_};
    all.insert(all.end(), args.begin(), args.end());
    return SimDeviceRunner::simdevice(all);
}

nlohmann::json TempDevice::json(const std::vector<std::string>& args) const {
    CommandResult r = run(args);
    std::string what = args.empty() ? std::string() : args[0];
    if (r.status != 0) {
        ADD_FAILURE() << "simdevice " << what << " failed: " << r.describe();
        return nlohmann::json(nlohmann::json::value_t::discarded);
    }
    // The false turns parse exceptions off: bad output gives a discarded value, which is reported
    // and returned.
    auto parsed = nlohmann::json::parse(r.out, nullptr, false);
    if (parsed.is_discarded()) ADD_FAILURE() << "simdevice " << what << " printed no JSON: " << r.out;
    return parsed;
}

bool TempDevice::create(const std::vector<std::string>& options) {
    std::vector<std::string> args{"create"};
    args.insert(args.end(), options.begin(), options.end());
    CommandResult r = run(args);
    if (r.status != 0) ADD_FAILURE() << "create failed: " << r.describe();
    return r.status == 0;
}

bool TempDevice::boot() {
    // Port 0: each test device's screen takes a free port, never the default one a person may be using.
    CommandResult r = run({"boot", "--port", "0"});
    // A boot that ran out of time counts as failed whatever its status says.
    if (r.status != 0 || r.timedOut) ADD_FAILURE() << "boot failed: " << r.describe();
    return r.status == 0 && !r.timedOut;
}

pid_t TempDevice::pidOf(const std::string& process) const {
    return sim::PidFile::read(sim::DeviceLayout(root_).pidFile(process));
}

nlohmann::json TempDevice::processIn(const nlohmann::json& status, const std::string& process) {
    // Also covers the discarded value that json() returns after a failed command.
    if (!status.is_object()) return nullptr;
    for (const auto& p : status.value("processes", nlohmann::json::array()))
        if (p.is_object() && p.value("name", "") == process) return p;
    return nullptr;
}

nlohmann::json TempDevice::process(const std::string& name) const { return processIn(json({"status"}), name); }

nlohmann::json TempDevice::statusOnceANewHomeScreenAnswers(pid_t previous) const {
    // The deadline is checked between status calls, so a slow call can run past it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    nlohmann::json status;
    while (std::chrono::steady_clock::now() < deadline) {
        status = json({"status"});
        const nlohmann::json home = processIn(status, "SpringBoard");
        // The old home screen may still be listed as ready, so its pid has to differ from the
        // previous one too.
        if (home.is_object() && home.value("ready", false) && home["pid"] != nlohmann::json(previous)) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "no new home screen answered: " << status.dump();
    return nlohmann::json(nlohmann::json::value_t::discarded);
}

} // namespace devicetest
