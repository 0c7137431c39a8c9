/*
 * Turns a process into a served one in two stages. The constructor routes the ending signals into
 * a descriptor and settles the device root, recording failure as state, not throwing. Commands and
 * callbacks are then collected, and run() hands them to a control server, drives the main run loop
 * and takes everything down again once a signal stops it.
 */
#include "DeviceProcess.h"

#include "sim/control/ControlProtocol.h"
#include "sim/device/Log.h"

#include "foundation/DeviceRoot.h"
#include "foundation/NotifyCenter.h"
#include "foundation/RunLoop.h"
#include "objc/Runtime.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <exception>

namespace sim {

using nlohmann::json;

DeviceProcess::DeviceProcess(std::string name) : name_(std::move(name)) {
    Log::setProcessName(name_);
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, sig);
    ::sigprocmask(SIG_BLOCK, &set, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    // Non-blocking, so that the loop in run() that drains it ends on a failed read and does not
    // stall the run loop.
    signalFd_ = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);

    const char* root = std::getenv("SIMDEVICE_ROOT");
    if (!root || root[0] != '/') {
        Log::line("not on a device: SIMDEVICE_ROOT must name the device's root directory");
        return;
    }
    // Held in a local until the root is known to exist: layout_ stays null after either early
    // return, which onDevice() reports and run() turns into exit status 2.
    auto layout = std::make_unique<DeviceLayout>(root);
    if (!layout->exists()) {
        Log::line(std::string("not on a device: ") + root + " is no device root");
        return;
    }
    ns::DeviceRoot::setRoot(layout->root());
    layout_ = std::move(layout);
}

void DeviceProcess::on(const std::string& command, ControlServer::Handler handler) {
    // Only queued, since the server does not exist before run() creates it.
    commands_.emplace_back(command, std::move(handler));
}

void DeviceProcess::onText(const std::string& command, ControlServer::TextHandler handler) {
    textCommands_.emplace_back(command, std::move(handler));
}

int DeviceProcess::run() {
    if (!layout_) return 2;
    if (signalFd_ < 0) {
        Log::line("cannot take the ending signals");
        return 1;
    }
    auto& loop = ns::RunLoop::main();
    std::unique_ptr<ControlServer> server;
    try {
        server = std::make_unique<ControlServer>(layout_->socketFile(name_));
        using Result = ControlProtocol::Result;
        server->on(ControlProtocol::Command::ping, [](const json&) { return json{{Result::pid, ::getpid()}}; });
        server->on(ControlProtocol::Command::status, [this](const json&) {
            json status{{Result::pid, ::getpid()}, {Result::name, name_}};
            // update() overwrites equal keys, so a report member with the key of the pid or name
            // replaces that value.
            if (report_) status.update(report_());
            return status;
        });
        server->on(ControlProtocol::Command::heap, [](const json&) {
            json classes = json::object();
            for (const auto& [name, count] : objc::Runtime::liveInstances()) classes[name] = count;
            return json{{Result::classes, std::move(classes)}};
        });
        for (auto& [command, handler] : commands_) server->on(command, handler);
        for (auto& [command, handler] : textCommands_) server->onText(command, handler);
        server->start();
    } catch (const std::exception& e) {
        Log::line(std::string("cannot serve the control socket: ") + e.what());
        return 1;
    }
    const uint64_t watch = loop.watchFd(signalFd_, [this, &loop](int fd) {
        signalfd_siginfo info{};
        while (::read(fd, &info, sizeof info) == sizeof info) {
            Log::line("ending on signal " + std::to_string(info.ssi_signo));
            loop.stop();
        }
    });
    const std::string changedName = ControlProtocol::screenChanged(name_);
    uint64_t observer = 0;
    if (changed_) {
        // The first look always counts as a change: a process that starts is news to the screen.
        observer = loop.addBeforeWaitingObserver([this, changedName, first = true]() mutable {
            // changed_() stands first so that it is called on the first pass too; with the
            // operands swapped, short-circuiting would skip that call.
            if (changed_() || first) ns::NotifyCenter::darwin().post(changedName);
            first = false;
        });
    }
    Log::line("ready");
    // A request sent from now on is answered once the run loop runs.
    ns::NotifyCenter::darwin().post(ControlProtocol::processReady(name_));
    loop.run();
    // The watch and the observer capture this, and the main loop outlives this call, so both are
    // removed before returning.
    loop.unwatchFd(watch);
    if (observer) loop.removeObserver(observer);
    // Destroyed before the last notification, so the server is already gone when that is posted.
    server.reset();
    if (changed_) ns::NotifyCenter::darwin().post(changedName);
    Log::line("ended");
    return 0;
}

} // namespace sim
