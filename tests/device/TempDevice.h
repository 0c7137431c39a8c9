#pragma once
// A device in a fresh temporary directory for one test. The destructor shuts it down and, should
// that fail, kills whatever of the device is still running (only pids from the device's own pid
// files that run the device's executables); then the directory goes. So a failing test leaves no
// process behind. The device is another process's: this process's own device root is left alone.
#include "SimDeviceRunner.h"

#include "foundation/testing/TemporaryDeviceRoot.h"

#include <nlohmann/json.hpp>

#include <string>
#include <sys/types.h>
#include <vector>

namespace devicetest {

class TempDevice {
public:
    // nameSuffix lengthens the root's path (a long path exercises the socket-address fallback).
    explicit TempDevice(std::string nameSuffix = "");
    ~TempDevice();
    TempDevice(const TempDevice&) = delete;
    TempDevice& operator=(const TempDevice&) = delete;

    // The root (which does not exist until create()).
    const std::string& root() const { return root_; }
    const std::string& parent() const { return parent_.root(); }

    // `simdevice --device <root> args...`.
    CommandResult run(const std::vector<std::string>& args) const;
    // Runs the command and parses its standard output; a failure is reported to the test and
    // yields a discarded value.
    nlohmann::json json(const std::vector<std::string>& args) const;

    // create with the options, then boot; false (with the failure reported) when either fails.
    bool create(const std::vector<std::string>& options = {});
    bool boot();

    // The pid in the device's pid file of a process, 0 when none.
    pid_t pidOf(const std::string& process) const;

    // A process's entry in what `status` printed (null when it has none).
    static nlohmann::json processIn(const nlohmann::json& status, const std::string& process);
    // The process's entry in the device's status now.
    nlohmann::json process(const std::string& name) const;
    // The status once a home screen other than `previous` answers; a discarded value, with the
    // failure reported, when none does within a minute.
    nlohmann::json statusOnceANewHomeScreenAnswers(pid_t previous) const;

private:
    ns::test::TemporaryDeviceRoot parent_{"simdevice-test", ns::test::TemporaryDeviceRoot::ProcessRoot::Leave};
    std::string root_;
};

} // namespace devicetest
