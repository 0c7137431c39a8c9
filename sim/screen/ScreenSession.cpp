#include "ScreenSession.h"

#include <unistd.h>

#include <algorithm>

namespace screen {

using nlohmann::json;
using sim::ControlError;
using Argument = sim::ControlProtocol::Argument;
using Command = sim::ControlProtocol::Command;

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

bool holdsApp(const json& icons, const std::string& bundleId) {
    if (!icons.is_array()) return false;
    for (const json& icon : icons) {
        if (!icon.is_object()) continue;
        if (icon.value("kind", "") == "app" && icon.value("bundleId", "") == bundleId) return true;
        if (icon.value("kind", "") == "folder" && icon.contains("pages") && icon["pages"].is_array())
            for (const json& page : icon["pages"])
                if (holdsApp(page, bundleId)) return true;
    }
    return false;
}

std::string dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

} // namespace

std::string ScreenSession::lastStateText() const {
    std::lock_guard lock(mutex_);
    return lastText_;
}

uint64_t ScreenSession::version() const {
    std::lock_guard lock(mutex_);
    return version_;
}

bool ScreenSession::stopped() const {
    std::lock_guard lock(mutex_);
    return stopped_;
}

void ScreenSession::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    changed_.notify_all();
}

uint64_t ScreenSession::waitForChange(uint64_t seen, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return stopped_ || version_ > seen; });
    return version_;
}

json ScreenSession::refresh() {
    std::lock_guard lock(mutex_);
    return refreshLocked();
}

json ScreenSession::refreshLocked() {
    const pid_t sb = link_.pid(homeProcess);
    json home = nullptr;
    if (sb != 0) {
        try {
            home = callHome(Command::screen);
        } catch (const ControlError&) {
            home = nullptr; // starting or ending: the screen is dark until it answers
        }
    }
    json alerts = json::array();
    if (home.is_object()) {
        const char* const alertsMember = sim::ControlProtocol::Result::alerts;
        if (home.contains(alertsMember) && home[alertsMember].is_array()) alerts = home[alertsMember];
        home.erase(alertsMember);
    } else {
        home = nullptr;
    }
    if (sb != springBoardPid_) {
        // A new home screen starts on its first page with nothing open.
        springBoardPid_ = sb;
        page_ = 0;
        openFolder_.reset();
        folderPage_ = 0;
    }
    home_ = home;
    if (home_.is_object()) {
        page_ = clampIndex(page_, home_.contains("pages") && home_["pages"].is_array() ? home_["pages"].size() : 0);
        if (openFolder_ && !findTopLevelFolder(*openFolder_)) openFolder_.reset();
        folderPage_ = openFolder_ ? clampIndex(folderPage_, folderPageCount()) : 0;
    }

    const pid_t sp = link_.pid(settingsProcess);
    if (sp == 0) {
        settingsInFront_ = false;
    } else if (sp != seenSettingsPid_) {
        // A Settings app that started since the last look (from its icon or from a terminal)
        // comes to the front, as a launched app does.
        seenSettingsPid_ = sp;
        settingsInFront_ = true;
    }
    json settings = nullptr;
    if (settingsInFront_) {
        try {
            settings = callSettings(Command::settingsShow);
        } catch (const ControlError&) {
            settings = nullptr;
        }
    }

    json content = {
        {"ready", home_.is_object()},
        {"foreground", settingsInFront_ ? "settings" : "home"},
        {"display", {{"page", page_}, {"openFolder", openFolder_ ? json(*openFolder_) : json(nullptr)}, {"folderPage", folderPage_}}},
        {"home", home_},
        {"alerts", alerts},
        {"settings", settings},
        {"springBoardPid", sb},
        {"server", ::getpid()}, // a respring starts another server, whose versions start again
    };
    std::string text = dump(content);
    bool grew = false;
    if (text != lastContent_) {
        lastContent_ = std::move(text);
        ++version_;
        grew = true;
    }
    content["version"] = version_;
    if (grew) { // the text changes only with the version
        lastText_ = dump(content);
        changed_.notify_all();
    }
    return content;
}

ScreenSession::Outcome ScreenSession::handle(const InputEvent& event) {
    std::lock_guard lock(mutex_);
    try {
        json result = apply(event);
        json state = refreshLocked();
        return {200, {{"ok", true}, {"result", result}, {"state", state}}};
    } catch (const Refused& r) {
        return {r.status, {{"ok", false}, {"error", r.error}}};
    } catch (const ControlError& e) {
        // A refusing process changed nothing; one that did not answer may have, so look again.
        refreshLocked();
        return {e.unavailable() ? 503 : 400, {{"ok", false}, {"error", e.what()}}};
    }
}

json ScreenSession::callHome(const char* command, json arguments) {
    return link_.call(homeProcess, sim::ControlProtocol::request(command, std::move(arguments)));
}

json ScreenSession::callSettings(const char* command, json arguments) {
    return link_.call(settingsProcess, sim::ControlProtocol::request(command, std::move(arguments)));
}

bool ScreenSession::menuIsOpen() const {
    return home_.is_object() && home_.contains("menu") && !home_["menu"].is_null();
}

const json* ScreenSession::findTopLevelFolder(const std::string& name) const {
    if (!home_.is_object()) return nullptr;
    auto search = [&](const json& icons) -> const json* {
        if (!icons.is_array()) return nullptr;
        for (const json& icon : icons)
            if (icon.is_object() && icon.value("kind", "") == "folder" && icon.value("displayName", "") == name) return &icon;
        return nullptr;
    };
    if (home_.contains("pages") && home_["pages"].is_array())
        for (const json& page : home_["pages"])
            if (const json* f = search(page)) return f;
    if (home_.contains("dock")) return search(home_["dock"]);
    return nullptr;
}

size_t ScreenSession::folderPageCount() const {
    const json* f = openFolder_ ? findTopLevelFolder(*openFolder_) : nullptr;
    return f && f->contains("pages") && (*f)["pages"].is_array() ? (*f)["pages"].size() : 0;
}

bool ScreenSession::hasApp(const std::string& bundleId) const {
    if (!home_.is_object()) return false;
    if (home_.contains("dock") && holdsApp(home_["dock"], bundleId)) return true;
    if (home_.contains("pages") && home_["pages"].is_array())
        for (const json& page : home_["pages"])
            if (holdsApp(page, bundleId)) return true;
    return false;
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
        refreshLocked();
        return tap(e);
    case Kind::Swipe: {
        refreshLocked();
        if (!home_.is_object()) throw Refused{503, "the home screen is not up"};
        if (openFolder_) {
            folderPage_ = clampIndex(folderPage_ + e.step, folderPageCount());
            return {{"folderPage", folderPage_}};
        }
        page_ = clampIndex(page_ + e.step, home_["pages"].size());
        return {{"page", page_}};
    }
    case Kind::Home:
        refreshLocked();
        return goHome();
    case Kind::OpenApp:
        refreshLocked();
        return openApp(e.bundleId);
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
    if (!home_.is_object()) throw Refused{503, "the home screen is not up"};
    // A tap anywhere while a menu is open only closes the menu, as on the platform.
    if (menuIsOpen()) return callHome(Command::dismissMenu);
    if (!e.target) {
        const bool closed = openFolder_.has_value();
        openFolder_.reset();
        folderPage_ = 0;
        return {{"closedFolder", closed}};
    }
    if (hasApp(*e.target)) return openApp(*e.target);
    if (findTopLevelFolder(*e.target)) {
        openFolder_ = *e.target;
        folderPage_ = 0;
        return {{"openedFolder", *e.target}};
    }
    throw Refused{400, "no app or folder \"" + e.target->substr(0, 200) + "\" on the home screen"};
}

json ScreenSession::openApp(const std::string& bundleId) {
    if (!home_.is_object()) throw Refused{503, "the home screen is not up"};
    if (!hasApp(bundleId)) throw Refused{400, "no app \"" + bundleId.substr(0, 200) + "\" on the home screen"};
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
        const char* const pidMember = sim::ControlProtocol::Result::pid;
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
