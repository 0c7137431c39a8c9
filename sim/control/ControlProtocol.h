#pragma once
// The names of the device's control protocol, spelled once for every server and client: the
// processes that serve a control socket, the commands each takes, and the members of requests
// and results. A request is {"command": <name>, <argument>: …}; a reply is
// {"ok": true, "result": …} or {"ok": false, "error": "<one line>"} (see ControlServer,
// ControlClient).
//
// Every process:
//   ping {}                          -> {pid}
//   status {}                        -> {pid, name, injected, injectionFailures, replacedMethods}
//                                       (SpringBoard: and safeMode)
//   heap {}                          -> {classes: {<class>: <live instances>, …}}: every class
//                                       the process has, with its instances alive now
// SpringBoard:
//   screen {}                        -> the home screen with its open menu, its alerts and the model
//                                       (the pieces the asker holds left out, see below)
//   screen-alerts {}                 -> the alerts shown, a text reply (ControlServer::onText)
//   long-press {target}              -> the icon's context menu; a target is an app's bundle
//                                       identifier, a folder's name or "widget:<identifier>"
//   tap-menu {title}                 chooses a row of the open menu
//   dismiss-menu {}                  -> {dismissed}: closes the open menu without choosing
//   press {title}                    -> {pressed}: a button of the top-most alert
//   type {text}                      -> {typed}: the text of the top-most alert's text field
//   open-settings {}                 -> {pid}: starts the Settings app unless it runs
//   edit-home-screen {editing}       -> {editing}: starts (true) or ends (false) jiggle mode
//   move-icon {target, page, index} | {target, dock: true, index} | {target, onto}
//                                    -> {moved}: a drag let go in jiggle mode (see
//                                       springboard::HomeScreen::moveIcon); the layout is saved
// backboardd:
//   event {event}                    -> {result, foreground, display}: an input event of the
//                                       screen's page (screen/InputEvent.h), applied as the page's
// Preferences (the Settings app), each answering with the pane shown afterwards:
//   settings-open {entry?, rows?} (a first row that names an entry opens it instead of entry),
//   settings-show {}, settings-set {key, value},
//   settings-scroll {y}, settings-tap {title}, settings-back {}
//
// SpringBoard's `screen` takes {layoutGeneration?, menuGeneration?, alertsGeneration?}, the
// generations of the pieces the asker holds; the reply always carries the three generations now
// (each grows whenever its piece changes). Without a layoutGeneration, or with one this home screen
// never gave, the reply carries the whole layout, `dock` and `pages`; with an older one, only what
// changed since: `layoutChanges` {pageCount, pages: [[index, page]...] for each page that changed,
// dock when it changed} (a folder's change is its page's, or the dock's); with the current one,
// neither. `menu` and `alerts` are left out while the asker holds their generation; with
// {alertsApart: true} the alerts are always left out, and the asker takes them, when their
// generation moved, with `screen-alerts` {} -> the alerts: a text reply it passes on unread (a
// sheet of every folder is large, and reading it into a document would cost more than its use).
//
// A process whose screen changed posts the Darwin notification screenChanged(process) before its
// main run loop sleeps again (see DeviceProcess::reportChanges); backboardd's screen listens.
// Every process posts processReady(process) once its socket listens.
//
// The screen's page uses the same argument names for its events (`target`, `title`, `text`,
// `key`, `value`, `y`).
#include <nlohmann/json.hpp>

#include <string>

namespace sim {

class ControlProtocol {
public:
    // The members of the envelope.
    static constexpr const char* command = "command";
    static constexpr const char* ok = "ok";
    static constexpr const char* result = "result";
    static constexpr const char* error = "error";

    // The processes that serve a control socket, each at the device's /var/run/<name>.sock.
    struct Process {
        static constexpr const char* springBoard = "SpringBoard";
        static constexpr const char* settings = "Preferences";
        static constexpr const char* backboardd = "backboardd";
    };

    struct Command {
        static constexpr const char* ping = "ping";
        static constexpr const char* status = "status";
        static constexpr const char* heap = "heap";

        static constexpr const char* screen = "screen";
        static constexpr const char* screenAlerts = "screen-alerts";
        static constexpr const char* longPress = "long-press";
        static constexpr const char* tapMenu = "tap-menu";
        static constexpr const char* dismissMenu = "dismiss-menu";
        static constexpr const char* press = "press";
        static constexpr const char* type = "type";
        static constexpr const char* openSettings = "open-settings";
        static constexpr const char* editHomeScreen = "edit-home-screen";
        static constexpr const char* moveIcon = "move-icon";

        static constexpr const char* event = "event";

        static constexpr const char* settingsOpen = "settings-open";
        static constexpr const char* settingsShow = "settings-show";
        static constexpr const char* settingsSet = "settings-set";
        static constexpr const char* settingsScroll = "settings-scroll";
        static constexpr const char* settingsTap = "settings-tap";
        static constexpr const char* settingsBack = "settings-back";
    };

    // The arguments of requests.
    struct Argument {
        static constexpr const char* target = "target";
        static constexpr const char* title = "title";
        static constexpr const char* text = "text";
        static constexpr const char* key = "key";
        static constexpr const char* value = "value";
        static constexpr const char* y = "y";
        static constexpr const char* entry = "entry";
        static constexpr const char* rows = "rows";
        static constexpr const char* event = "event";
        static constexpr const char* layoutGeneration = "layoutGeneration";
        static constexpr const char* menuGeneration = "menuGeneration";
        static constexpr const char* alertsGeneration = "alertsGeneration";
        static constexpr const char* alertsApart = "alertsApart";
        static constexpr const char* editing = "editing";
        static constexpr const char* page = "page";
        static constexpr const char* index = "index";
        static constexpr const char* dock = "dock";
        static constexpr const char* onto = "onto";
    };

    // The members of results that clients read.
    struct Result {
        static constexpr const char* pid = "pid";
        static constexpr const char* name = "name";
        static constexpr const char* injected = "injected";
        static constexpr const char* injectionFailures = "injectionFailures";
        static constexpr const char* replacedMethods = "replacedMethods";
        static constexpr const char* safeMode = "safeMode";
        static constexpr const char* alerts = "alerts";
        static constexpr const char* dismissed = "dismissed";
        static constexpr const char* pressed = "pressed";
        static constexpr const char* typed = "typed";
        static constexpr const char* classes = "classes";
        static constexpr const char* layoutGeneration = "layoutGeneration";
        static constexpr const char* menuGeneration = "menuGeneration";
        static constexpr const char* alertsGeneration = "alertsGeneration";
        static constexpr const char* dock = "dock";
        static constexpr const char* pages = "pages";
        static constexpr const char* menu = "menu";
        static constexpr const char* layoutChanges = "layoutChanges";
        static constexpr const char* pageCount = "pageCount";
        static constexpr const char* editing = "editing";
        static constexpr const char* moved = "moved";
    };

    // The Darwin notification a process posts when what it shows has changed.
    static std::string screenChanged(const std::string& process) { return "sim.screen-changed." + process; }
    // The one a process posts once its control socket listens (see DeviceProcess::run), so that
    // whoever waits for it to answer (sim::NotifyWait) need not poll.
    static std::string processReady(const std::string& process) { return "sim.process-ready." + process; }

    // {"command": command} with the arguments' members.
    static nlohmann::json request(const char* command, nlohmann::json arguments = nlohmann::json::object()) {
        arguments[ControlProtocol::command] = command;
        return arguments;
    }
};

} // namespace sim
