#pragma once
// One simulated device, driven from outside its processes: made, booted, shut down, resprung,
// erased and deleted; its packages installed and removed; asked or told through its processes'
// control sockets. What `simdevice` does once its command line is read (see SimDeviceCommand).
// Every failure throws std::runtime_error with one line that says what failed.
#include "DeviceInstaller.h"
#include "sim/device/DeviceLayout.h"
#include "DeviceLog.h"
#include "sim/screen/ScreenConfig.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace sim {

class SimDevice {
public:
    // root: absolute and canonical.
    explicit SimDevice(std::string root) : root_(std::move(root)), layout_(root_) {}

    const std::string& root() const noexcept { return root_; }
    const DeviceLayout& layout() const noexcept { return layout_; }
    bool exists() const { return layout_.exists(); }
    bool booted() const;
    std::string systemVersion() const { return layout_.systemVersion(); }
    // The model the device was made as ("iphone-12").
    std::string model() const;

    // Makes the device; there must be none at its root yet. Returns what create reports.
    nlohmann::json create(const DeviceOptions& options);
    // Back to the stock layout, settings and packages, keeping the version, locale and model.
    // Only while not booted. Made anew beside the old one, which goes only once the new one stands.
    nlohmann::json erase();
    // Removes the device's directory. Only while not booted.
    void deleteDevice();

    struct Boot {
        bool wasBooted = false; // found running; nothing was started
        pid_t springBoard = 0;  // the home screen that answers
        std::string screen;     // the screen's address
    };
    // Boots the device unless it runs, and returns once its home screen answers (within
    // SIMDEVICE_BOOT_TIMEOUT seconds when set, else 90) and its screen is served. A screen address
    // applies only at boot: given to a running device, it is an error. A boot that gives up (a
    // home screen that never answers, a screen whose port is taken) stops what it started before
    // it throws, so the device is down again.
    Boot boot(const std::optional<screen::ScreenConfig>& screenConfig);
    // Whether the device was booted. Boots and shutdowns of one device, from any number of
    // simdevice processes, take turns: a shutdown during a boot waits for it, then shuts down.
    bool shutdown();
    // Restarts the home screen (by ending backboardd, as the settings pane's button does) and
    // returns the new home screen's pid once it answers.
    pid_t respring();
    // The device, its processes and what the loader put into each, the screen's address, whether
    // the home screen is in safe mode, the last crash and the device's model.
    nlohmann::json status();
    // {device, booted, systemVersion, model, screen} of every device in dataDir.
    static nlohmann::json list(const std::string& dataDir);

    // The result of a request to a process of the booted device. A request that ends the Settings
    // app (an exception it did not catch) fails with the app's last line ("the Settings app ended:
    // *** Terminating app due to uncaught exception …").
    nlohmann::json call(const std::string& process, const nlohmann::json& request);
    // An input event of the screen's (InputEvent), applied by backboardd as if it came from the
    // page: {result, foreground, display}.
    nlohmann::json input(const nlohmann::json& event);
    // Brings up the Settings app on the entry's pane and opens each row's pane in turn.
    nlohmann::json openSettings(const std::vector<std::string>& rows);
    // Taps a button of the open pane; when the tap restarts the home screen (the pane's Respring),
    // returns once the new one answers, with "resprung" and its pid added. A tap that ends the
    // Settings app fails as call() does.
    nlohmann::json settingsTap(const std::string& title);
    // A PNG of the screen, as the browser draws it, at the model's pixel size.
    nlohmann::json screenshot(const std::string& file);

    // Installs a package file (and resprings a booted device); what `packages` then lists of it.
    nlohmann::json installPackage(const std::string& file);
    // Removes a package and its files (and resprings a booted device).
    nlohmann::json removePackage(const std::string& package);
    nlohmann::json packages() const;

    DeviceLog log() const { return DeviceLog(layout_); }
    // Runs the device's own defaults tool with args; its output goes to this process's standard
    // output, and its exit status is returned.
    int runDefaults(const std::vector<std::string>& args) const;

private:
    void requireBooted() const;
    void requireShutDown(const char* what) const;
    pid_t waitForHomeScreen(pid_t previous, pid_t starting = 0);
    std::string screenAddress() const;
    void addCrashState(nlohmann::json& status, const nlohmann::json& processes) const;
    nlohmann::json modelDescription() const;
    nlohmann::json callSettings(const nlohmann::json& request);
    std::string waitForScreenAddress(int port);
    nlohmann::json respringIfBooted();
    void clearLeftoverSaves() const;

    std::string root_;
    DeviceLayout layout_;
};

} // namespace sim
