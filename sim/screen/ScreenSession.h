#pragma once
// The screen as the page sees it, and the page's input applied to the device. The processes
// describe what they show (the home screen with its menu and alerts from SpringBoard, the open
// pane from the Settings app); the session adds what the display itself keeps: which app is in
// front, the home screen's current page and the folder that is open.
//
// Every state has a version that grows whenever what it describes changes, so the page (and
// the live stream) can tell a new state from one it has drawn. All calls are thread-safe; the
// conversation with the processes is serialised, so events take effect in the order they arrive.
#include "DeviceLink.h"
#include "InputEvent.h"

#include "sim/ControlProtocol.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace screen {

class ScreenSession {
public:
    static constexpr const char* homeProcess = sim::ControlProtocol::Process::springBoard;
    static constexpr const char* settingsProcess = sim::ControlProtocol::Process::settings;
    static constexpr const char* settingsBundle = "com.apple.Preferences";
    static constexpr std::chrono::seconds settingsStartTimeout{20};

    explicit ScreenSession(DeviceLink& link) : link_(link) {}

    // Asks the processes anew and returns the state:
    // {"version", "server" (its pid), "ready" (the home screen answers), "foreground": "home"|"settings",
    //  "display": {"page", "openFolder", "folderPage"}, "home": SpringBoard's screen without its
    //  alerts, or null, "alerts": [...], "settings": the open pane or null, "springBoardPid"}.
    nlohmann::json refresh();
    // The last state refresh() made, as JSON text; "" before the first.
    std::string lastStateText() const;
    uint64_t version() const;

    // Waits until the version exceeds `seen`, the timeout passes or stop() is called; returns the
    // version then.
    uint64_t waitForChange(uint64_t seen, std::chrono::milliseconds timeout);
    // Wakes every waiter for good: the server is ending.
    void stop();
    bool stopped() const;

    struct Outcome {
        int status;          // 200, 400 (refused, nothing changed), 409 (wrong app in front), 503
        nlohmann::json body; // {"ok": true, "result", "state"} or {"ok": false, "error", "state"?}
    };
    Outcome handle(const InputEvent& event);

private:
    nlohmann::json refreshLocked();
    nlohmann::json apply(const InputEvent& event);
    nlohmann::json callHome(const char* command, nlohmann::json arguments = nlohmann::json::object());
    nlohmann::json callSettings(const char* command, nlohmann::json arguments = nlohmann::json::object());
    nlohmann::json tap(const InputEvent& event);
    nlohmann::json openApp(const std::string& bundleId);
    nlohmann::json openSettings();
    nlohmann::json goHome();
    bool menuIsOpen() const;
    const nlohmann::json* findTopLevelFolder(const std::string& name) const;
    bool hasApp(const std::string& bundleId) const;
    size_t folderPageCount() const;

    DeviceLink& link_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool stopped_ = false;
    uint64_t version_ = 0;
    std::string lastContent_; // the state without its version, to tell changes
    std::string lastText_;

    // What the display keeps.
    bool settingsInFront_ = false;
    int page_ = 0;
    std::optional<std::string> openFolder_;
    int folderPage_ = 0;
    pid_t springBoardPid_ = 0;
    pid_t seenSettingsPid_ = 0; // the Settings app process whose opening the display has taken in
    nlohmann::json home_;       // SpringBoard's last screen, null when it did not answer
};

} // namespace screen
