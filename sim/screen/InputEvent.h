#pragma once
// One input event from the page (`POST /api/events`), checked before anything reaches a process:
// a JSON object {"kind": …, …} with exactly the members its kind takes, each of its type, strings
// at most maxText bytes. A bad event throws EventError with a one-line reason and changes nothing.
// A member that a control command takes too has the command's argument name (sim::ControlProtocol).
//
//   tap            {target?}          an icon (app bundle id, folder name); none: the background
//   long-press     {target}           opens the icon's context menu
//   tap-menu       {title}            chooses a row of the open menu
//   press          {title}            presses a button of the top-most alert
//   type           {text}             sets the text of the top-most alert's text field
//   swipe          {direction}        "left" (next page) or "right" (previous page)
//   home           {}                 the home button
//   open-app       {bundleId}         opens an app as its icon would
//   settings-set   {key, value}       the user changes a row of the open pane (bool, string, number)
//   settings-scroll {y}               the pane's content offset
//   settings-tap   {title}            a bar button or a button row
//   settings-back  {}                 the pane's back button
//   edit-home-screen {editing}        starts (true) or ends (false) jiggle mode
//   move-icon      {target, page, index} | {target, dock: true, index} | {target, onto}
//                                     lets a dragged icon go in jiggle mode: in a page's cell, in
//                                     the dock, or onto another icon (an app or a folder)
#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace screen {

class EventError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

struct InputEvent {
    static constexpr size_t maxText = 4096;

    enum class Kind {
        Tap, LongPress, TapMenu, Press, Type, Swipe, Home, OpenApp,
        SettingsSet, SettingsScroll, SettingsTap, SettingsBack, EditHomeScreen, MoveIcon
    };

    Kind kind = Kind::Home;
    std::optional<std::string> target; // tap, long-press
    std::string title;                 // tap-menu, press, settings-tap
    std::string text;                  // type
    std::string bundleId;              // open-app
    std::string key;                   // settings-set
    nlohmann::json value;              // settings-set
    double y = 0;                      // settings-scroll
    int step = 0;                      // swipe: +1 next page, -1 previous
    bool editing = false;              // edit-home-screen
    nlohmann::json drop;               // move-icon: its place members ({page, index}, {dock, index} or {onto})

    static InputEvent parse(std::string_view body);
    static InputEvent fromJson(const nlohmann::json& event);

    // The kind's name as the page spells it ("long-press").
    static const char* name(Kind kind);
    // Whether the event is for the Settings app rather than the home screen.
    bool forSettings() const;
};

} // namespace screen
