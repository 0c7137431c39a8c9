/*
 * Turns the JSON text of one event into a checked InputEvent. parse refuses text that is not JSON
 * and hands the value to fromJson, which finds the kind in one table, refuses members that the
 * kind's row does not list, and only then checks types and ranges in a switch. The event is
 * returned only after its checks have passed, so a caller never sees a half-filled one. A new kind
 * needs a row in the table as well as a case in the switch.
 */
#include "InputEvent.h"

#include "sim/control/ControlProtocol.h"

#include <cmath>
#include <initializer_list>
#include <utility>

namespace screen {

using nlohmann::json;
using Argument = sim::ControlProtocol::Argument;

namespace {

// The list's backing array lives as long as the list it initialises, so the rows of the
// namespace-scope table below can hold one safely for the whole run.
struct KindInfo {
    InputEvent::Kind kind;
    const char* name;
    std::initializer_list<const char*> members; // besides "kind"
};

// Lists what a kind may carry, not what it must: tap may omit its target, and move-icon names the
// members of all its forms. Which are required, and together, is decided in fromJson.
const KindInfo kinds[] = {
    {InputEvent::Kind::Tap, "tap", {Argument::target}},
    {InputEvent::Kind::LongPress, "long-press", {Argument::target}},
    {InputEvent::Kind::TapMenu, "tap-menu", {Argument::title}},
    {InputEvent::Kind::Press, "press", {Argument::title}},
    {InputEvent::Kind::Type, "type", {Argument::text}},
    {InputEvent::Kind::Swipe, "swipe", {"direction"}},
    {InputEvent::Kind::Home, "home", {}},
    {InputEvent::Kind::OpenApp, "open-app", {"bundleId"}},
    {InputEvent::Kind::SettingsSet, "settings-set", {Argument::key, Argument::value}},
    {InputEvent::Kind::SettingsScroll, "settings-scroll", {Argument::y}},
    {InputEvent::Kind::SettingsTap, "settings-tap", {Argument::title}},
    {InputEvent::Kind::SettingsBack, "settings-back", {}},
    {InputEvent::Kind::EditHomeScreen, "edit-home-screen", {Argument::editing}},
    {InputEvent::Kind::MoveIcon, "move-icon", {Argument::target, Argument::page, Argument::index, Argument::dock, Argument::onto}},
};

// The largest page or cell index a move may name: far past any home screen, short of absurd.
constexpr uint64_t maxIndex = 100000;

std::string allNames() {
    std::string out;
    for (const auto& k : kinds) out += (out.empty() ? "" : ", ") + std::string(k.name);
    return out;
}

// Names from the request are echoed in errors; cutting them at 60 bytes keeps a huge one from
// filling the message.
std::string clipped(const std::string& s) { return s.size() > 60 ? s.substr(0, 60) + "…" : s; }

// Counts bytes, not characters: 4096 pass, 4097 are refused.
void checkLength(const char* member, const std::string& s) {
    if (s.size() > InputEvent::maxText)
        throw EventError(std::string("\"") + member + "\" is longer than " + std::to_string(InputEvent::maxText) +
                         " bytes (" + std::to_string(s.size()) + ")");
}

// A required string member, checked for type, length and (when nonEmpty) presence of text.
std::string stringMember(const json& e, const char* kind, const char* member, bool nonEmpty) {
    auto it = e.find(member);
    if (it == e.end()) throw EventError(std::string(kind) + " needs \"" + member + "\"");
    // The type is checked before get, which would otherwise throw the JSON library's own exception
    // instead of an EventError.
    if (!it->is_string()) throw EventError(std::string("\"") + member + "\" of " + kind + " must be a string");
    std::string s = it->get<std::string>();
    checkLength(member, s);
    if (nonEmpty && s.empty()) throw EventError(std::string("\"") + member + "\" of " + kind + " must not be empty");
    return s;
}

} // namespace

const char* InputEvent::name(Kind kind) {
    for (const auto& k : kinds)
        if (k.kind == kind) return k.name;
    return "?";
}

bool InputEvent::forSettings() const {
    return kind == Kind::SettingsSet || kind == Kind::SettingsScroll || kind == Kind::SettingsTap ||
           kind == Kind::SettingsBack;
}

InputEvent InputEvent::parse(std::string_view body) {
    // The false turns off parse exceptions: bad text, an empty body or invalid UTF-8 comes back as
    // a discarded value.
    json e = json::parse(body.begin(), body.end(), nullptr, false);
    if (e.is_discarded()) throw EventError("the event is not valid JSON");
    return fromJson(e);
}

InputEvent InputEvent::fromJson(const json& e) {
    if (!e.is_object()) throw EventError("an event is a JSON object with a \"kind\"");
    auto k = e.find("kind");
    if (k == e.end() || !k->is_string()) throw EventError("the event needs a string \"kind\" (one of " + allNames() + ")");
    const std::string kindName = k->get<std::string>();
    const KindInfo* info = nullptr;
    for (const auto& candidate : kinds)
        if (kindName == candidate.name) info = &candidate;
    if (!info) throw EventError("unknown event kind \"" + clipped(kindName) + "\" (expected one of " + allNames() + ")");
    // Unknown members are refused before any is read. Otherwise a misspelt "target" on a tap would
    // be ignored and the event taken as a tap on the background.
    for (const auto& [member, ignored] : e.items()) {
        if (member == "kind") continue;
        bool known = false;
        for (const char* m : info->members) known = known || member == m;
        if (!known) throw EventError(std::string(info->name) + " takes no \"" + clipped(member) + "\"");
    }

    InputEvent ev;
    ev.kind = info->kind;
    const char* n = info->name;
    switch (ev.kind) {
    case Kind::Tap:
        // Absent leaves target unset, which means the background; an empty string is refused
        // rather than read as that.
        if (e.contains(Argument::target)) ev.target = stringMember(e, n, Argument::target, true);
        break;
    case Kind::LongPress:
        ev.target = stringMember(e, n, Argument::target, true);
        break;
    case Kind::TapMenu:
    case Kind::Press:
    case Kind::SettingsTap:
        ev.title = stringMember(e, n, Argument::title, true);
        break;
    case Kind::Type:
        // Empty is allowed here, since it is how a field's text is cleared.
        ev.text = stringMember(e, n, Argument::text, false);
        break;
    case Kind::Swipe: {
        const std::string d = stringMember(e, n, "direction", true);
        // The direction is the finger's: moving left brings in the next page, hence +1.
        if (d == "left") ev.step = 1;
        else if (d == "right") ev.step = -1;
        else throw EventError("\"direction\" of swipe must be \"left\" or \"right\"");
        break;
    }
    case Kind::OpenApp:
        ev.bundleId = stringMember(e, n, "bundleId", true);
        break;
    case Kind::SettingsSet: {
        ev.key = stringMember(e, n, Argument::key, true);
        auto v = e.find(Argument::value);
        if (v == e.end()) throw EventError("settings-set needs \"value\"");
        // Strings, non-finite floats and other types are sorted out in turn; a finite float falls
        // through to the last test and passes it. Null, arrays and objects are refused there.
        // Parsed text holds no infinity, but fromJson may be given a value built in code.
        if (v->is_string()) checkLength(Argument::value, v->get<std::string>());
        else if (v->is_number_float() && !std::isfinite(v->get<double>())) throw EventError("\"value\" must be finite");
        else if (!v->is_boolean() && !v->is_number()) throw EventError("\"value\" of settings-set must be a boolean, string or number");
        ev.value = *v;
        break;
    }
    case Kind::SettingsScroll: {
        auto y = e.find(Argument::y);
        if (y == e.end() || !y->is_number()) throw EventError("settings-scroll needs a number \"y\"");
        ev.y = y->get<double>();
        // NaN compares false with any bound, so the range test alone would let it through.
        // Negative offsets down to -1e6 are accepted.
        if (!std::isfinite(ev.y) || std::fabs(ev.y) > 1e6) throw EventError("\"y\" of settings-scroll is out of range");
        break;
    }
    case Kind::EditHomeScreen: {
        auto on = e.find(Argument::editing);
        if (on == e.end() || !on->is_boolean()) throw EventError("edit-home-screen needs a boolean \"editing\"");
        ev.editing = on->get<bool>();
        break;
    }
    case Kind::MoveIcon: {
        ev.target = stringMember(e, n, Argument::target, true);
        const bool onto = e.contains(Argument::onto), dock = e.contains(Argument::dock), page = e.contains(Argument::page);
        // Counts which members are present, whatever their values: page with dock gives 2, neither
        // of the three gives 0, and both are refused.
        if (int{onto} + int{dock} + int{page} != 1) throw EventError("move-icon names one of \"page\", \"dock\" or \"onto\"");
        ev.drop = json::object();
        if (onto) {
            // The table permits "index" for the kind as a whole, so this form has to refuse it
            // itself.
            if (e.contains(Argument::index)) throw EventError("move-icon onto an icon takes no \"index\"");
            ev.drop[Argument::onto] = stringMember(e, n, Argument::onto, true);
            break;
        }
        const auto index = [&](const char* member) {
            auto it = e.find(member);
            // The parser stores only non-negative whole numbers as unsigned, so -1 and 1e9 (a
            // float) fail on type before the range is looked at. A signed int placed in a json by
            // code fails too.
            if (it == e.end() || !it->is_number_unsigned() || it->get<uint64_t>() > maxIndex)
                throw EventError(std::string("\"") + member + "\" of move-icon must be a whole number from 0 to " + std::to_string(maxIndex));
            ev.drop[member] = it->get<uint64_t>();
        };
        if (dock) {
            // A boolean never equals a number in this comparison, so 1 is refused like false.
            if (e[Argument::dock] != true) throw EventError("\"dock\" of move-icon is true when given");
            ev.drop[Argument::dock] = true;
        } else {
            index(Argument::page);
        }
        index(Argument::index);
        break;
    }
    case Kind::Home:
    case Kind::SettingsBack:
        break;
    }
    return ev;
}

} // namespace screen
