#include "ScreenSession.h"

#include <unistd.h>

#include <algorithm>

namespace screen {

using nlohmann::json;
using sim::ControlError;
using Argument = sim::ControlProtocol::Argument;
using Command = sim::ControlProtocol::Command;
using Result = sim::ControlProtocol::Result;

namespace {

// A request the display refuses before any process is asked.
struct Refused {
    int status;
    std::string error;
};

int clampIndex(int i, size_t count) {
    if (count == 0 || i < 0) return 0;
    return std::min(i, static_cast<int>(count) - 1);
}

std::string dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

const Piece& emptyPiece() {
    static const Piece empty = piece("");
    return empty;
}

// Every app of a list of icons, and of the folders in it.
void collectApps(const json& icons, std::unordered_set<std::string>& apps) {
    if (!icons.is_array()) return;
    for (const json& icon : icons) {
        if (!icon.is_object()) continue;
        const std::string kind = icon.value("kind", "");
        if (kind == "app" && icon.contains("bundleId") && icon["bundleId"].is_string()) apps.insert(icon["bundleId"].get<std::string>());
        if (kind == "folder" && icon.contains("pages") && icon["pages"].is_array())
            for (const json& page : icon["pages"]) collectApps(page, apps);
    }
}

void collectFolders(const json& icons, std::unordered_map<std::string, size_t>& folders) {
    if (!icons.is_array()) return;
    for (const json& icon : icons)
        if (icon.is_object() && icon.value("kind", "") == "folder" && icon.contains("displayName") && icon["displayName"].is_string())
            folders.emplace(icon["displayName"].get<std::string>(),
                            icon.contains("pages") && icon["pages"].is_array() ? icon["pages"].size() : 0);
}

} // namespace

ScreenSession::ScreenSession(DeviceLink& link) : link_(link) {
    std::lock_guard lock(mutex_);
    publishLocked();
}

std::shared_ptr<const ScreenSession::Snapshot> ScreenSession::snapshot() const {
    std::lock_guard lock(snapshotMutex_);
    return snapshot_;
}

bool ScreenSession::stopped() const {
    std::lock_guard lock(marksMutex_);
    return stopped_;
}

void ScreenSession::stop() {
    {
        std::lock_guard lock(marksMutex_);
        stopped_ = true;
    }
    marked_.notify_all();
}

void ScreenSession::markChanged(unsigned parts) {
    {
        std::lock_guard lock(marksMutex_);
        marks_ |= parts;
    }
    marked_.notify_all();
}

unsigned ScreenSession::waitForMarks() {
    std::unique_lock lock(marksMutex_);
    marked_.wait(lock, [&] { return stopped_ || marks_ != 0; });
    if (stopped_) return 0;
    return std::exchange(marks_, 0u);
}

std::shared_ptr<const ScreenSession::Snapshot> ScreenSession::refresh(unsigned parts) {
    std::lock_guard lock(mutex_);
    refreshLocked(parts);
    return snapshot();
}

void ScreenSession::takeLayout(const json& screen) {
    std::string text = ",\"" + std::string(Result::dock) + "\":" + dump(screen.contains(Result::dock) ? screen[Result::dock] : json::array()) +
                       ",\"" + Result::pages + "\":" + dump(screen[Result::pages]);
    if (layoutText_ && *layoutText_ == text) return;
    LayoutIndex index;
    const json& pages = screen[Result::pages];
    index.pageCount = pages.size();
    for (const json& page : pages) {
        collectApps(page, index.apps);
        collectFolders(page, index.folderPages);
    }
    if (screen.contains(Result::dock)) {
        collectApps(screen[Result::dock], index.apps);
        collectFolders(screen[Result::dock], index.folderPages);
    }
    layout_ = std::move(index);
    layoutText_ = piece(std::move(text));
    ++layoutVersion_;
}

void ScreenSession::refreshHome() {
    const pid_t sb = link_.pid(homeProcess);
    if (sb != springBoardPid_) {
        // A new home screen starts on its first page with nothing open, and its layout is news.
        springBoardPid_ = sb;
        page_ = 0;
        openFolder_.reset();
        folderPage_ = 0;
        layoutGeneration_.reset();
    }
    json screen = nullptr;
    if (sb != 0) {
        try {
            json arguments = json::object();
            if (layoutGeneration_) arguments[Argument::layoutGeneration] = *layoutGeneration_;
            screen = callHome(Command::screen, std::move(arguments));
        } catch (const ControlError&) {
            screen = nullptr; // starting or ending: the screen is dark until it answers
        }
    }
    const bool hasPages = screen.is_object() && screen.contains(Result::pages) && screen[Result::pages].is_array();
    if (!screen.is_object() || (!hasPages && !layoutText_)) {
        home_ = nullptr;
        alerts_ = json::array();
        return;
    }
    if (hasPages) takeLayout(screen);
    if (auto g = screen.find(Result::layoutGeneration); g != screen.end() && g->is_number_unsigned()) layoutGeneration_ = g->get<uint64_t>();
    else layoutGeneration_.reset();
    alerts_ = screen.contains(Result::alerts) && screen[Result::alerts].is_array() ? screen[Result::alerts] : json::array();
    home_ = json{{"systemVersion", screen.value("systemVersion", json(nullptr))},
                 {"menu", screen.contains("menu") ? screen["menu"] : json(nullptr)},
                 {"layoutVersion", layoutVersion_}};
    // How the whole screen looks: the device's model, its appearance and its status bar.
    for (const char* member : {"model", "appearance", "statusBar", Result::editing})
        if (auto m = screen.find(member); m != screen.end()) home_[member] = *m;
    page_ = clampIndex(page_, layout_.pageCount);
    if (openFolder_ && !layout_.folderPages.count(*openFolder_)) openFolder_.reset();
    folderPage_ = openFolder_ ? clampIndex(folderPage_, folderPageCount()) : 0;
}

void ScreenSession::refreshSettings() {
    try {
        settings_ = callSettings(Command::settingsShow);
    } catch (const ControlError&) {
        settings_ = nullptr;
    }
}

void ScreenSession::refreshLocked(unsigned parts) {
    const pid_t homeBefore = springBoardPid_, settingsBefore = settingsPid_;
    if (parts & Home) refreshHome();

    const pid_t sp = link_.pid(settingsProcess);
    const bool wasInFront = settingsInFront_;
    if (sp == 0) {
        settingsInFront_ = false;
    } else if (sp != seenSettingsPid_) {
        // A Settings app that started since the last look (from its icon or from a terminal)
        // comes to the front, as a launched app does.
        seenSettingsPid_ = sp;
        settingsInFront_ = true;
    }
    settingsPid_ = sp;
    if (!settingsInFront_) settings_ = nullptr;
    else if ((parts & Settings) || !wasInFront) refreshSettings();

    if (processes_ && (springBoardPid_ != homeBefore || settingsPid_ != settingsBefore)) processes_(springBoardPid_, settingsPid_);
    publishLocked();
}

void ScreenSession::publishLocked() {
    json content = {
        {"ready", homeUp()},
        {"foreground", settingsInFront_ ? "settings" : "home"},
        {"display", {{"page", page_}, {"openFolder", openFolder_ ? json(*openFolder_) : json(nullptr)}, {"folderPage", folderPage_}}},
        {"alerts", alerts_},
        {"settings", settings_},
        {"springBoardPid", springBoardPid_},
        {"server", ::getpid()}, // a respring starts another server, whose versions start again
    };
    const std::string members = dump(content);
    const std::string home = dump(home_);
    std::string key = members + home;
    if (snapshot_ && key == lastContent_) return;
    lastContent_ = std::move(key);
    ++version_;

    auto s = std::make_shared<Snapshot>();
    s->version = version_;
    s->layoutVersion = homeUp() ? layoutVersion_ : 0;
    std::string before = "{\"version\":" + std::to_string(version_) + "," + members.substr(1, members.size() - 2) + ",\"home\":";
    if (homeUp()) {
        before += home.substr(0, home.size() - 1); // the members; the layout's come next
        s->layout = layoutText_ ? layoutText_ : emptyPiece();
        s->after = piece("}}");
    } else {
        before += "null";
        s->layout = emptyPiece();
        s->after = piece("}");
    }
    s->before = piece(std::move(before));
    {
        std::lock_guard lock(snapshotMutex_);
        snapshot_ = std::move(s);
    }
    if (published_) published_();
}

ScreenSession::Outcome ScreenSession::handle(const InputEvent& event) {
    std::lock_guard lock(mutex_);
    const auto fail = [](int status, const std::string& error) {
        return Outcome{status, {piece(dump({{"ok", false}, {"error", error}}))}};
    };
    try {
        const uint64_t layoutBefore = layoutVersion_;
        json result = apply(event);
        refreshLocked(All);
        auto state = snapshot();
        // The layout goes along only when this event changed it; the page has it otherwise.
        std::vector<Piece> body{piece("{\"ok\":true,\"result\":" + dump(result) + ",\"state\":")};
        for (Piece& p : layoutVersion_ != layoutBefore ? state->full() : state->light()) body.push_back(std::move(p));
        body.push_back(piece("}"));
        return {200, std::move(body)};
    } catch (const Refused& r) {
        return fail(r.status, r.error);
    } catch (const ControlError& e) {
        // A refusing process changed nothing; one that did not answer may have, so look again.
        refreshLocked(All);
        return fail(e.unavailable() ? 503 : 400, e.what());
    }
}

json ScreenSession::callHome(const char* command, json arguments) {
    return link_.call(homeProcess, sim::ControlProtocol::request(command, std::move(arguments)));
}

json ScreenSession::callSettings(const char* command, json arguments) {
    return link_.call(settingsProcess, sim::ControlProtocol::request(command, std::move(arguments)));
}

bool ScreenSession::editing() const { return homeUp() && home_.value(Result::editing, false); }

bool ScreenSession::menuIsOpen() const { return homeUp() && home_.contains("menu") && !home_["menu"].is_null(); }

size_t ScreenSession::folderPageCount() const {
    if (!openFolder_) return 0;
    auto it = layout_.folderPages.find(*openFolder_);
    return it == layout_.folderPages.end() ? 0 : it->second;
}

json ScreenSession::apply(const InputEvent& e) {
    using Kind = InputEvent::Kind;
    const bool needsHome = !e.forSettings() && e.kind != Kind::Press && e.kind != Kind::Type && e.kind != Kind::Home &&
                           e.kind != Kind::OpenApp;
    if (needsHome && settingsInFront_)
        throw Refused{409, std::string(InputEvent::name(e.kind)) + " is for the home screen, and the Settings app is in front (press home first)"};
    if (e.forSettings() && !settingsInFront_)
        throw Refused{409, std::string(InputEvent::name(e.kind)) + " is for the Settings app, which is not in front"};

    switch (e.kind) {
    case Kind::LongPress:
        return callHome(Command::longPress, {{Argument::target, *e.target}});
    case Kind::TapMenu:
        return callHome(Command::tapMenu, {{Argument::title, e.title}});
    case Kind::Press:
        return callHome(Command::press, {{Argument::title, e.title}});
    case Kind::Type:
        return callHome(Command::type, {{Argument::text, e.text}});
    case Kind::Tap:
        refreshLocked(All);
        return tap(e);
    case Kind::Swipe: {
        refreshLocked(All);
        if (!homeUp()) throw Refused{503, "the home screen is not up"};
        if (openFolder_) {
            folderPage_ = clampIndex(folderPage_ + e.step, folderPageCount());
            return {{"folderPage", folderPage_}};
        }
        page_ = clampIndex(page_ + e.step, layout_.pageCount);
        return {{"page", page_}};
    }
    case Kind::Home:
        refreshLocked(All);
        return goHome();
    case Kind::OpenApp:
        refreshLocked(All);
        return openApp(e.bundleId);
    case Kind::EditHomeScreen:
        return callHome(Command::editHomeScreen, {{Argument::editing, e.editing}});
    case Kind::MoveIcon: {
        json request = e.drop;
        request[Argument::target] = *e.target;
        return callHome(Command::moveIcon, std::move(request));
    }
    case Kind::SettingsSet:
        return callSettings(Command::settingsSet, {{Argument::key, e.key}, {Argument::value, e.value}});
    case Kind::SettingsScroll:
        return callSettings(Command::settingsScroll, {{Argument::y, e.y}});
    case Kind::SettingsTap:
        return callSettings(Command::settingsTap, {{Argument::title, e.title}});
    case Kind::SettingsBack:
        return callSettings(Command::settingsBack);
    }
    return nullptr;
}

json ScreenSession::tap(const InputEvent& e) {
    if (!homeUp()) throw Refused{503, "the home screen is not up"};
    // A tap anywhere while a menu is open only closes the menu, as on the platform.
    if (menuIsOpen()) return callHome(Command::dismissMenu);
    if (!e.target && editing() && !openFolder_) return callHome(Command::editHomeScreen, {{Argument::editing, false}});
    if (!e.target) {
        const bool closed = openFolder_.has_value();
        openFolder_.reset();
        folderPage_ = 0;
        return {{"closedFolder", closed}};
    }
    // In jiggle mode an app's icon opens nothing; a folder still opens.
    if (layout_.apps.count(*e.target) && editing()) return {{"opened", false}, {"bundleId", *e.target}};
    if (layout_.apps.count(*e.target)) return openApp(*e.target);
    if (layout_.folderPages.count(*e.target)) {
        openFolder_ = *e.target;
        folderPage_ = 0;
        return {{"openedFolder", *e.target}};
    }
    throw Refused{400, "no app or folder \"" + e.target->substr(0, 200) + "\" on the home screen"};
}

json ScreenSession::openApp(const std::string& bundleId) {
    if (!homeUp()) throw Refused{503, "the home screen is not up"};
    if (!layout_.apps.count(bundleId)) throw Refused{400, "no app \"" + bundleId.substr(0, 200) + "\" on the home screen"};
    if (bundleId == settingsBundle) return openSettings();
    // Only the Settings app has a screen on this device; other apps' icons answer without opening.
    return {{"opened", false}, {"bundleId", bundleId}};
}

json ScreenSession::openSettings() {
    if (menuIsOpen()) callHome(Command::dismissMenu);
    openFolder_.reset();
    pid_t sp = link_.pid(settingsProcess);
    if (sp == 0) {
        // The home screen starts the app, as when its icon is tapped; it shows its list of
        // entries once its run loop answers.
        json started = callHome(Command::openSettings);
        const char* const pidMember = Result::pid;
        sp = started.is_object() && started.contains(pidMember) && started[pidMember].is_number_integer()
                 ? started[pidMember].get<pid_t>()
                 : 0;
        if (sp != 0) link_.waitUntilReady(settingsProcess, settingsStartTimeout);
    }
    seenSettingsPid_ = sp;
    settingsInFront_ = sp != 0;
    return {{"opened", settingsInFront_}, {"bundleId", settingsBundle}};
}

json ScreenSession::goHome() {
    bool changed = false;
    if (editing() && !settingsInFront_) {
        // The Home button ends jiggle mode (closing an open folder first, as below).
        if (!openFolder_) callHome(Command::editHomeScreen, {{Argument::editing, false}});
        changed = !openFolder_;
    }
    if (menuIsOpen()) {
        callHome(Command::dismissMenu);
        changed = true;
    }
    if (openFolder_) {
        openFolder_.reset();
        folderPage_ = 0;
        changed = true;
    }
    if (settingsInFront_) {
        settingsInFront_ = false;
        changed = true;
    }
    if (!changed) page_ = 0;
    return {{"home", true}};
}

} // namespace screen
