#pragma once
// The screen as the page sees it, and the page's input applied to the device. The processes
// describe what they show (the home screen with its menu and alerts from SpringBoard, the open
// pane from the Settings app); the session adds what the display itself keeps: which app is in
// front, the home screen's current page and the folder that is open.
//
// The session asks a process again only when told that it changed (markChanged, from the
// processes' notifications) or when an event went to it. It keeps one copy of what SpringBoard
// said, a text per page, the dock, the menu and the alerts, and asks only for the pieces that
// changed since (see sim::ControlProtocol), patching its copy with them. What it learns is
// published as a Snapshot: immutable text shared by every answer and stream, the layout's pages
// pieces of their own, so that a receiver that holds an earlier layout is sent only the pages that
// changed since.
//
// Every state has a version that grows whenever what it describes changes; the layout has its own
// version, which grows whenever the layout does. All calls are thread-safe; the conversation with
// the processes is serialised, so events take effect in the order they arrive.
#include "DeviceLink.h"
#include "HttpResponse.h"
#include "InputEvent.h"

#include "sim/control/ControlProtocol.h"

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

    // The home screen's layout as JSON text: each page's icons (a folder with its pages), the
    // dock's, and the layout version at which each last changed.
    struct Layout {
        std::vector<Piece> pages;
        std::vector<uint64_t> pageChangedAt;
        Piece dock;
        uint64_t dockChangedAt = 0;
    };

    // A published state, as JSON text in pieces. The full form is
    //   {"version", "server" (its pid), "ready" (the home screen answers), "foreground": "home"|"settings",
    //    "display": {"page", "openFolder", "folderPage"}, "springBoardPid", "alerts": [...],
    //    "settings": the open pane or null,
    //    "home": null or {"systemVersion", "menu", "editing", "layoutVersion", "model", "appearance", "statusBar", "dock", "pages"}}
    // the light form has the same without home's "dock" and "pages", and the changes since layout
    // version F have, in their place, "layoutChanges": {"from": F, "pageCount", "pages": [[index,
    // page]...] (the pages that changed since F), "dock" (when it changed)}.
    struct Snapshot {
        uint64_t version = 0;
        uint64_t layoutVersion = 0;
        std::vector<Piece> before; // up to home's own members
        Piece after;
        std::shared_ptr<const Layout> layout; // none while the home screen is down
        std::vector<Piece> full() const;
        std::vector<Piece> light() const;
        // The light form when the receiver holds this layout version, the full one when it holds
        // none (0) or one of another run, the changes since it otherwise.
        std::vector<Piece> since(uint64_t layoutVersion) const;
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
    // What the display needs to know of a page (or the dock), without keeping the page itself:
    // its apps, those in its folders too, and its folders with their page counts.
    struct ListIndex {
        std::vector<std::string> apps;
        std::vector<std::pair<std::string, size_t>> folders;
    };

    void refreshLocked(unsigned parts);
    void refreshHome();
    void refreshSettings();
    // Takes the alerts from SpringBoard's answer, or asks for them apart when their generation
    // moved from the one held.
    void takeAlerts(const nlohmann::json& screen, std::optional<uint64_t> generation);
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
    bool hasApp(const std::string& bundleId) const { return appCount_.count(bundleId) != 0; }
    bool hasFolder(const std::string& name) const { return folderCount_.count(name) != 0; }
    size_t pageCount() const { return layout_ ? layout_->pages.size() : 0; }
    // Takes the whole layout, or the changes since the generation held; false when the answer
    // holds neither and no layout is held.
    bool takeLayout(const nlohmann::json& screen);
    // Puts a page's (or the dock's, at index SIZE_MAX) icons in place when they differ from
    // those held; true when they did.
    bool takeList(Layout& layout, size_t index, const nlohmann::json& icons, uint64_t version);
    void index(const ListIndex& list, int step);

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
    Piece alertsText_;        // the alerts shown, as SpringBoard described them
    uint64_t alertsSerial_ = 0; // grows with each new alerts text
    nlohmann::json settings_; // the open pane, null when the Settings app is not in front
    // SpringBoard's generations of the pieces held.
    std::optional<uint64_t> layoutGeneration_, menuGeneration_, alertsGeneration_;
    uint64_t layoutVersion_ = 0;
    bool layoutUsable_ = true; // the last answer's layout could be taken
    bool tookWholeLayout_ = false;
    std::shared_ptr<const Layout> layout_; // replaced whole when a piece changes: snapshots share it
    std::vector<ListIndex> pageIndex_;
    ListIndex dockIndex_;
    std::unordered_map<std::string, int> appCount_;    // on the pages, in the dock, in folders
    std::unordered_map<std::string, int> folderCount_; // top-level folders by name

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
