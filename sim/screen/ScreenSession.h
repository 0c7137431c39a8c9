#pragma once
// The screen as the page sees it, and the page's input applied to the device. The processes
// describe what they show (the home screen with its menu and alerts from SpringBoard, the open
// pane from the Settings app); the session adds what the display itself keeps: which app is in
// front, the home screen's current page and the folder that is open.
//
// The session asks a process again only when told that it changed (markChanged, from the
// processes' notifications) or when an event went to it, and it asks SpringBoard for the layout
// only when the layout's generation moved. What it learns is published as a Snapshot: immutable
// text shared by every answer and stream, with the layout (large on a big home screen) in a piece
// of its own that is left out where the receiver already has it.
//
// Every state has a version that grows whenever what it describes changes; the layout has its own
// version, which grows whenever the layout does. All calls are thread-safe; the conversation with
// the processes is serialised, so events take effect in the order they arrive.
#include "DeviceLink.h"
#include "HttpResponse.h"
#include "InputEvent.h"

#include "sim/ControlProtocol.h"

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace screen {

class ScreenSession {
public:
    static constexpr const char* homeProcess = sim::ControlProtocol::Process::springBoard;
    static constexpr const char* settingsProcess = sim::ControlProtocol::Process::settings;
    static constexpr const char* settingsBundle = "com.apple.Preferences";
    static constexpr std::chrono::seconds settingsStartTimeout{20};

    // What to ask again.
    enum Part : unsigned { Home = 1, Settings = 2, All = Home | Settings };

    // A published state, as JSON text in three pieces: `layout` is the home screen's ",dock,pages"
    // members, left out of the light form. The full form is
    //   {"version", "server" (its pid), "ready" (the home screen answers), "foreground": "home"|"settings",
    //    "display": {"page", "openFolder", "folderPage"}, "springBoardPid", "alerts": [...],
    //    "settings": the open pane or null,
    //    "home": null or {"systemVersion", "menu", "editing", "layoutVersion", "dock", "pages"}}
    // and the light form has the same without home's "dock" and "pages".
    struct Snapshot {
        uint64_t version = 0;
        uint64_t layoutVersion = 0;
        Piece before, layout, after;
        std::vector<Piece> full() const { return {before, layout, after}; }
        std::vector<Piece> light() const { return {before, after}; }
    };

    explicit ScreenSession(DeviceLink& link);

    // The state last published (version 0, not ready, before the first refresh).
    std::shared_ptr<const Snapshot> snapshot() const;
    // Asks the processes the parts name and publishes the state when it changed; returns it.
    std::shared_ptr<const Snapshot> refresh(unsigned parts = All);

    // Says that a process's screen changed; refreshed by whoever waits for marks. Never blocks.
    void markChanged(unsigned parts);
    // Waits until a part is marked or stop() is called; returns the marked parts and clears them
    // (0 once stopped).
    unsigned waitForMarks();
    // Wakes every waiter for good: the server is ending.
    void stop();
    bool stopped() const;

    // Called after each newly published state, on the thread that published it; set before use.
    void onPublish(std::function<void()> published) { published_ = std::move(published); }
    // Called with the pids of SpringBoard and the Settings app (0: none) whenever either changes,
    // so that their end can be watched for; set before use.
    void onProcesses(std::function<void(pid_t home, pid_t settings)> processes) { processes_ = std::move(processes); }

    struct Outcome {
        int status;              // 200, 400 (refused, nothing changed), 409 (wrong app in front), 503
        std::vector<Piece> body; // {"ok": true, "result", "state"} or {"ok": false, "error"}
    };
    Outcome handle(const InputEvent& event);

private:
    // What the display needs to know of the layout, without keeping the layout itself.
    struct LayoutIndex {
        std::unordered_set<std::string> apps;                  // on the pages, in the dock, in folders
        std::unordered_map<std::string, size_t> folderPages;   // top-level folders: their page count
        size_t pageCount = 0;
    };

    void refreshLocked(unsigned parts);
    void refreshHome();
    void refreshSettings();
    void publishLocked();
    nlohmann::json apply(const InputEvent& event);
    nlohmann::json callHome(const char* command, nlohmann::json arguments = nlohmann::json::object());
    nlohmann::json callSettings(const char* command, nlohmann::json arguments = nlohmann::json::object());
    nlohmann::json tap(const InputEvent& event);
    nlohmann::json openApp(const std::string& bundleId);
    nlohmann::json openSettings();
    nlohmann::json goHome();
    bool homeUp() const { return home_.is_object(); }
    bool menuIsOpen() const;
    bool editing() const; // the home screen is in jiggle mode
    size_t folderPageCount() const;
    void takeLayout(const nlohmann::json& screen);

    DeviceLink& link_;
    mutable std::mutex mutex_;      // the conversation and everything below
    mutable std::mutex marksMutex_; // marks_, stopped_
    std::condition_variable marked_;
    unsigned marks_ = 0;
    bool stopped_ = false;
    std::function<void()> published_;
    std::function<void(pid_t, pid_t)> processes_;

    std::shared_ptr<const Snapshot> snapshot_; // replaced whole, read under mutex_ by snapshot()
    mutable std::mutex snapshotMutex_;
    std::string lastContent_; // the published state without its version, to tell changes
    uint64_t version_ = 0;

    // What the processes said.
    nlohmann::json home_;     // SpringBoard's screen without layout and alerts; null when it did not answer
    nlohmann::json alerts_ = nlohmann::json::array();
    nlohmann::json settings_; // the open pane, null when the Settings app is not in front
    std::optional<uint64_t> layoutGeneration_; // SpringBoard's, for the layout held
    uint64_t layoutVersion_ = 0;
    Piece layoutText_;
    LayoutIndex layout_;

    // What the display keeps.
    bool settingsInFront_ = false;
    int page_ = 0;
    std::optional<std::string> openFolder_;
    int folderPage_ = 0;
    pid_t springBoardPid_ = 0;
    pid_t seenSettingsPid_ = 0; // the Settings app process whose opening the display has taken in
    pid_t settingsPid_ = 0;
};

} // namespace screen
