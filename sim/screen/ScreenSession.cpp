#include "ScreenSession.h"

#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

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

// Holds an index within 0 to count - 1, and gives 0 for an empty list. With 3 pages, 3 becomes 2
// and -1 becomes 0, so a swipe past either end stays where it is.
int clampIndex(int i, size_t count) {
    if (count == 0 || i < 0) return 0;
    return std::min(i, static_cast<int>(count) - 1);
}

// Invalid UTF-8 is replaced. The library's default is to throw, and one bad string from a process
// would then keep the whole state from being published.
std::string dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// Every app of a list of icons, and of the folders in it.
void collectApps(const json& icons, std::vector<std::string>& apps) {
    if (!icons.is_array()) return;
    for (const json& icon : icons) {
        if (!icon.is_object()) continue;
        const std::string kind = icon.value("kind", "");
        if (kind == "app" && icon.contains("bundleId") && icon["bundleId"].is_string()) apps.push_back(icon["bundleId"].get<std::string>());
        if (kind == "folder" && icon.contains("pages") && icon["pages"].is_array())
            for (const json& page : icon["pages"]) collectApps(page, apps);
    }
}

void collectFolders(const json& icons, std::vector<std::pair<std::string, size_t>>& folders) {
    if (!icons.is_array()) return;
    for (const json& icon : icons)
        if (icon.is_object() && icon.value("kind", "") == "folder" && icon.contains("displayName") && icon["displayName"].is_string())
            folders.emplace_back(icon["displayName"].get<std::string>(),
                                 icon.contains("pages") && icon["pages"].is_array() ? icon["pages"].size() : 0);
}

// A count or an index: a whole number from 0.
std::optional<size_t> indexOf(const json& j) {
    if (j.is_number_unsigned()) return j.get<size_t>();
    if (j.is_number_integer() && j.get<int64_t>() >= 0) return static_cast<size_t>(j.get<int64_t>());
    return std::nullopt;
}

const Piece& comma() {
    static const Piece p = piece(",");
    return p;
}

} // namespace

std::vector<Piece> ScreenSession::Snapshot::light() const {
    std::vector<Piece> out = before;
    out.push_back(after);
    return out;
}

std::vector<Piece> ScreenSession::Snapshot::full() const {
    if (!layout) return light();
    std::vector<Piece> out = before;
    static const Piece dockStart = piece(",\"dock\":"), pagesStart = piece(",\"pages\":["), pagesEnd = piece("]");
    out.reserve(out.size() + 2 * layout->pages.size() + 5);
    out.push_back(dockStart);
    out.push_back(layout->dock);
    out.push_back(pagesStart);
    for (size_t i = 0; i < layout->pages.size(); ++i) {
        if (i) out.push_back(comma());
        out.push_back(layout->pages[i]);
    }
    out.push_back(pagesEnd);
    out.push_back(after);
    return out;
}

std::vector<Piece> ScreenSession::Snapshot::since(uint64_t held) const {
    if (!layout || held == layoutVersion) return light();
    if (held == 0 || held > layoutVersion) return full();
    std::vector<Piece> out = before;
    out.push_back(piece(",\"layoutChanges\":{\"from\":" + std::to_string(held) + ",\"pageCount\":" + std::to_string(layout->pages.size()) +
                        ",\"pages\":["));
    bool first = true;
    for (size_t i = 0; i < layout->pages.size(); ++i) {
        if (layout->pageChangedAt[i] <= held) continue;
        out.push_back(piece(std::string(first ? "" : ",") + "[" + std::to_string(i) + ","));
        out.push_back(layout->pages[i]);
        static const Piece close = piece("]");
        out.push_back(close);
        first = false;
    }
    static const Piece pagesEnd = piece("]"), dockStart = piece(",\"dock\":"), end = piece("}");
    out.push_back(pagesEnd);
    if (layout->dockChangedAt > held) {
        out.push_back(dockStart);
        out.push_back(layout->dock);
    }
    out.push_back(end);
    out.push_back(after);
    return out;
}

// Publishes a first snapshot without asking the device, so snapshot() has something to return from
// the start.
ScreenSession::ScreenSession(DeviceLink& link) : link_(link) {
    std::lock_guard lock(mutex_);
    publishLocked();
}

// The caller shares ownership, so the state it holds stays whole after a newer one replaces it.
std::shared_ptr<const ScreenSession::Snapshot> ScreenSession::snapshot() const {
    std::lock_guard lock(snapshotMutex_);
    return snapshot_;
}

bool ScreenSession::stopped() const {
    std::lock_guard lock(marksMutex_);
    return stopped_;
}

// The flag is set under the lock that waitForMarks() tests it under, so a thread about to sleep
// cannot miss it. It is not cleared again: later waits return at once.
void ScreenSession::stop() {
    {
        std::lock_guard lock(marksMutex_);
        stopped_ = true;
    }
    marked_.notify_all();
}

// Marks add up until they are taken: Home and then Settings, set before the waiter runs, give one
// wake with both bits.
void ScreenSession::markChanged(unsigned parts) {
    {
        std::lock_guard lock(marksMutex_);
        marks_ |= parts;
    }
    marked_.notify_all();
}

// Takes and clears the marks in one step, so a mark set during the refresh that follows is kept
// for the next call. 0 means stopped, even when marks are pending.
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

void ScreenSession::index(const ListIndex& list, int step) {
    const auto count = [step](std::unordered_map<std::string, int>& counts, const std::string& key) {
        auto it = counts.try_emplace(key, 0).first;
        if ((it->second += step) <= 0) counts.erase(it);
    };
    for (const std::string& app : list.apps) count(appCount_, app);
    for (const auto& folder : list.folders) count(folderCount_, folder.first);
}

bool ScreenSession::takeList(Layout& layout, size_t at, const json& icons, uint64_t version) {
    const bool dock = at == SIZE_MAX;
    std::string text = dump(icons.is_array() ? icons : json::array());
    const Piece& held = dock ? layout.dock : layout.pages[at];
    if (held && *held == text) return false;
    ListIndex list;
    collectApps(icons, list.apps);
    collectFolders(icons, list.folders);
    ListIndex& old = dock ? dockIndex_ : pageIndex_[at];
    index(old, -1);
    index(list, +1);
    old = std::move(list);
    (dock ? layout.dock : layout.pages[at]) = piece(std::move(text));
    (dock ? layout.dockChangedAt : layout.pageChangedAt[at]) = version;
    return true;
}

bool ScreenSession::takeLayout(const json& screen) {
    const auto pages = screen.find(Result::pages);
    const auto changes = screen.find(Result::layoutChanges);
    const bool whole = pages != screen.end() && pages->is_array();
    const bool patch = !whole && layout_ && changes != screen.end() && changes->is_object();
    if (!whole && !patch) return layout_ != nullptr;

    // A copy of the pieces' list (not of their text), so that published snapshots keep theirs.
    layoutUsable_ = true;
    auto layout = std::make_shared<Layout>(layout_ ? *layout_ : Layout{});
    if (!layout->dock) layout->dock = piece("[]");
    const uint64_t next = layoutVersion_ + 1;
    bool changed = false;
    auto resize = [&](size_t count) {
        for (size_t i = count; i < pageIndex_.size(); ++i) index(pageIndex_[i], -1);
        changed = changed || count != layout->pages.size();
        pageIndex_.resize(count);
        layout->pages.resize(count);
        layout->pageChangedAt.resize(count, next);
    };
    if (whole) {
        resize(pages->size());
        for (size_t i = 0; i < pages->size(); ++i) changed |= takeList(*layout, i, (*pages)[i], next);
        changed |= takeList(*layout, SIZE_MAX, screen.contains(Result::dock) ? screen[Result::dock] : json::array(), next);
    } else {
        const json& c = *changes;
        const size_t count = c.contains(Result::pageCount) ? indexOf(c[Result::pageCount]).value_or(layout->pages.size()) : layout->pages.size();
        const auto changedPages = c.find(Result::pages);
        const size_t given = changedPages != c.end() && changedPages->is_array() ? changedPages->size() : 0;
        // Every page that is new since the generation held is among the changes: a count past
        // them is no answer to this request. The layout held stays, and the next asks for it whole.
        if (count > layout->pages.size() + given) {
            layoutUsable_ = false;
            return true;
        }
        resize(count);
        if (changedPages != c.end() && changedPages->is_array())
            for (const json& entry : *changedPages)
                if (entry.is_array() && entry.size() == 2)
                    if (const std::optional<size_t> at = indexOf(entry[0]); at && *at < count)
                        changed |= takeList(*layout, *at, entry[1], next);
        if (auto dock = c.find(Result::dock); dock != c.end()) changed |= takeList(*layout, SIZE_MAX, *dock, next);
    }
    for (size_t i = 0; i < layout->pages.size(); ++i)
        if (!layout->pages[i]) layout->pages[i] = piece("[]"), layout->pageChangedAt[i] = next;
    if (changed || !layout_) {
        layoutVersion_ = next;
        layout_ = std::move(layout);
    }
    tookWholeLayout_ = tookWholeLayout_ || whole;
    return true;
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
        menuGeneration_.reset();
        alertsGeneration_.reset();
    }
    json screen = nullptr;
    if (sb != 0) {
        try {
            json arguments = json::object();
            if (layoutGeneration_) arguments[Argument::layoutGeneration] = *layoutGeneration_;
            if (menuGeneration_ && homeUp()) arguments[Argument::menuGeneration] = *menuGeneration_;
            if (alertsGeneration_ && homeUp()) arguments[Argument::alertsGeneration] = *alertsGeneration_;
            arguments[Argument::alertsApart] = true;
            screen = callHome(Command::screen, std::move(arguments));
        } catch (const ControlError&) {
            screen = nullptr; // starting or ending: the screen is dark until it answers
        }
    }
    const auto generation = [&](const char* name) -> std::optional<uint64_t> {
        auto g = screen.find(name);
        if (g == screen.end() || !g->is_number_unsigned()) return std::nullopt;
        return g->get<uint64_t>();
    };
    if (!screen.is_object() || !takeLayout(screen)) {
        home_ = nullptr;
        alertsText_ = nullptr;
        menuGeneration_.reset();
        alertsGeneration_.reset();
        return;
    }
    layoutGeneration_ = layoutUsable_ ? generation(Result::layoutGeneration) : std::nullopt;
    // A piece left out is the one held.
    json menu = nullptr;
    if (auto m = screen.find(Result::menu); m != screen.end()) {
        menu = *m;
        menuGeneration_ = generation(Result::menuGeneration);
    } else if (homeUp() && menuGeneration_) {
        menu = home_[Result::menu];
    } else {
        menuGeneration_.reset();
    }
    takeAlerts(screen, generation(Result::alertsGeneration));
    home_ = json{{"systemVersion", screen.value("systemVersion", json(nullptr))},
                 {"menu", std::move(menu)},
                 {"layoutVersion", layoutVersion_}};
    // How the whole screen looks: the device's model, its appearance and its status bar.
    for (const char* member : {"model", "appearance", "statusBar", Result::editing})
        if (auto m = screen.find(member); m != screen.end()) home_[member] = *m;
    page_ = clampIndex(page_, pageCount());
    if (openFolder_ && !hasFolder(*openFolder_)) openFolder_.reset();
    folderPage_ = openFolder_ ? clampIndex(folderPage_, folderPageCount()) : 0;
}

void ScreenSession::takeAlerts(const json& screen, std::optional<uint64_t> generation) {
    std::optional<std::string> text;
    if (auto a = screen.find(Result::alerts); a != screen.end()) {
        text = a->is_array() ? dump(*a) : "[]";
    } else if (!alertsText_ || !generation || generation != alertsGeneration_) {
        // Their text as SpringBoard wrote it, passed on unread; what is no list shows none.
        try {
            text = link_.callText(homeProcess, sim::ControlProtocol::request(Command::screenAlerts));
        } catch (const ControlError&) {
            text = "[]";
            generation.reset(); // asked again at the next look
        }
        if (text->size() < 2 || text->front() != '[' || text->back() != ']') text = "[]";
    } else {
        return; // the alerts held are current
    }
    alertsGeneration_ = generation;
    if (!alertsText_ || *alertsText_ != *text) {
        alertsText_ = piece(std::move(*text));
        ++alertsSerial_;
    }
}

// A Settings app that does not answer stays in front with null contents; only its process ending
// or an event takes it away.
void ScreenSession::refreshSettings() {
    try {
        settings_ = callSettings(Command::settingsShow);
    } catch (const ControlError&) {
        settings_ = nullptr;
    }
}

void ScreenSession::refreshLocked(unsigned parts) {
    const pid_t homeBefore = springBoardPid_, settingsBefore = settingsPid_;
    if (parts & Home) {
        refreshHome();
#if defined(__GLIBC__)
        // Reading a whole layout (at boot, or after a respring) held a document of every folder,
        // gone by now; the copy kept is its text, a fraction of it, so the heap the document took
        // goes back rather than staying with the process for good.
        if (std::exchange(tookWholeLayout_, false)) ::malloc_trim(0);
#endif
    }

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
        {"settings", settings_},
        {"springBoardPid", springBoardPid_},
        {"server", ::getpid()}, // a respring starts another server, whose versions start again
    };
    const std::string members = dump(content);
    const std::string home = dump(home_);
    // The alerts' text (large under a sheet of every folder) is told by its serial, not compared.
    std::string key = members + home + std::to_string(alertsSerial_) + (homeUp() ? ":" + std::to_string(layoutVersion_) : "");
    if (snapshot_ && key == lastContent_) return;
    lastContent_ = std::move(key);
    ++version_;

    auto s = std::make_shared<Snapshot>();
    s->version = version_;
    s->layoutVersion = homeUp() ? layoutVersion_ : 0;
    static const Piece noAlerts = piece("[]");
    std::string head = "{\"version\":" + std::to_string(version_) + ",\"alerts\":";
    std::string middle = "," + members.substr(1, members.size() - 2) + ",\"home\":";
    if (homeUp()) {
        middle += home.substr(0, home.size() - 1); // the members; the layout's come next
        s->layout = layout_;
        s->after = piece("}}");
    } else {
        middle += "null";
        s->after = piece("}");
    }
    s->before = {piece(std::move(head)), homeUp() && alertsText_ ? alertsText_ : noAlerts, piece(std::move(middle))};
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
        // Of the layout, only what this event changed goes along: the page holds the rest.
        std::vector<Piece> body{piece("{\"ok\":true,\"result\":" + dump(result) + ",\"state\":")};
        for (Piece& p : state->since(layoutBefore)) body.push_back(std::move(p));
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

// Goes by the home screen's last answer, so the events that depend on it refresh first.
bool ScreenSession::menuIsOpen() const { return homeUp() && home_.contains("menu") && !home_["menu"].is_null(); }

size_t ScreenSession::folderPageCount() const {
    if (!openFolder_) return 0;
    // The first folder of that name on the pages, else in the dock, as a tap finds it.
    for (const ListIndex& list : pageIndex_)
        for (const auto& [name, pages] : list.folders)
            if (name == *openFolder_) return pages;
    for (const auto& [name, pages] : dockIndex_.folders)
        if (name == *openFolder_) return pages;
    return 0;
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
        page_ = clampIndex(page_ + e.step, pageCount());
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
    // A window above takes every touch, on an icon or not. Beside a sheet (on the pad, outside its
    // popover) the touch dismisses it as its Cancel button would; an alert takes it and does nothing.
    // The alerts are held as SpringBoard's text; a tap while one is up is rare, so it is read here.
    const json alerts = alertsText_ ? json::parse(*alertsText_, nullptr, false) : json::array();
    if (alerts.is_array() && !alerts.empty()) {
        const json& top = alerts.back();
        if (top.is_object() && top.value("style", "") == "actionSheet" && top.contains("buttons") && top["buttons"].is_array())
            for (const json& b : top["buttons"])
                if (b.is_object() && b.value("style", "") == "cancel" && b.contains("title") && b["title"].is_string()) {
                    callHome(Command::press, {{Argument::title, b["title"]}});
                    return {{"cancelled", b["title"]}};
                }
        throw Refused{409, "an alert is up: its window takes the touch"};
    }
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
    if (hasApp(*e.target) && editing()) return {{"opened", false}, {"bundleId", *e.target}};
    if (hasApp(*e.target)) return openApp(*e.target);
    if (hasFolder(*e.target)) {
        openFolder_ = *e.target;
        folderPage_ = 0;
        return {{"openedFolder", *e.target}};
    }
    throw Refused{400, "no app or folder \"" + e.target->substr(0, 200) + "\" on the home screen"};
}

json ScreenSession::openApp(const std::string& bundleId) {
    if (!homeUp()) throw Refused{503, "the home screen is not up"};
    if (!hasApp(bundleId)) throw Refused{400, "no app \"" + bundleId.substr(0, 200) + "\" on the home screen"};
    if (bundleId == settingsBundle) return openSettings();
    // Only the Settings app has a screen on this device; other apps' icons answer without opening.
    return {{"opened", false}, {"bundleId", bundleId}};
}

// Brings a running Settings app to the front, or has it started. Without a whole-number pid in the
// answer it counts as not opened, and the home screen stays in front.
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
        // Only a newly started app is waited for, so that the refresh after the event finds it
        // answering.
        if (sp != 0) link_.waitUntilReady(settingsProcess, settingsStartTimeout);
    }
    // Noted as seen, so the refresh after this event does not take it for another start.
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
