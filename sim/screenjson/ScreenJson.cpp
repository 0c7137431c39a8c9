/*
 * Turns typed snapshots of icons, menus, images, alerts and device models into JSON, and reads a
 * home screen's layout back from it. Two ways of writing stand side by side: one builds nlohmann
 * documents, the other appends text straight to a string. The two must say the same, so a member
 * added to icon or alerts has to be added to appendIcon or alertsText as well. Icons and lists
 * call each other, in both writers and in the reader, because a folder's pages are lists of icons
 * again. No state is kept between calls.
 */
#include "ScreenJson.h"

#include "foundation/Utf8.h"

#include <algorithm>
#include <cstdio>

namespace sim {

using nlohmann::json;
using springboard::IconSnapshot;

namespace {

// A missing text becomes null while an empty one stays "", so a reader can tell them apart. The
// mending is needed because dump() by default throws on a string that is not UTF-8.
json text(const std::optional<std::string>& s) { return s ? json(ns::Utf8::valid(*s)) : json(nullptr); }

// Every value but 1 and 2, 0 included, gives "default". The results hold nothing that needs
// escaping, so alertsText can put them between quotes as they are.
const char* buttonStyle(int64_t style) {
    switch (style) {
    case 1: return "cancel";      // UIAlertActionStyleCancel
    case 2: return "destructive"; // UIAlertActionStyleDestructive
    default: return "default";
    }
}

// A JSON string of the text, mended where it is no UTF-8.
void appendString(std::string& out, std::string_view raw) {
    // Plain ASCII needs no mending, and most titles are.
    const bool ascii = std::all_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // Declared outside the loop because the loop reads it through a string_view, which must not
    // outlive it. For ASCII it stays empty and raw is read directly, without a copy.
    const std::string mended = ascii ? std::string() : ns::Utf8::valid(raw);
    out += '"';
    for (const char c : ascii ? raw : std::string_view(mended)) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char code[8];
                std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(c));
                out += code;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void appendText(std::string& out, const std::optional<std::string>& s) {
    if (s) appendString(out, *s);
    else out += "null";
}

// Goes through json so that a number reads as dump() writes it: 1 as a double gives 1.0, and a NaN
// or an infinity gives null, which keeps the text valid JSON.
void appendNumber(std::string& out, double v) { out += json(v).dump(); }

// Gives an empty string for a member that is missing or not a string, where a plain get would
// throw.
std::string stringOf(const json& j, const char* member) {
    auto it = j.find(member);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Declared ahead because iconFrom and listFrom call each other.
IconSnapshot::List listFrom(const json& icons);

// The caller must pass an object, since json::value throws on anything else; listFrom checks this
// before it calls.
IconSnapshot iconFrom(const json& j) {
    IconSnapshot s;
    const std::string kind = stringOf(j, "kind");
    // Whatever is neither "folder" nor "widget" becomes an app, a missing kind too. So {"kind":1}
    // reads as an app with empty names.
    s.kind = kind == "folder" ? IconSnapshot::Kind::folder : kind == "widget" ? IconSnapshot::Kind::widget : IconSnapshot::Kind::app;
    s.displayName = stringOf(j, "displayName");
    s.bundleId = stringOf(j, "bundleId");
    s.identifier = stringOf(j, "identifier");
    s.gridSize = stringOf(j, "gridSize");
    s.containerBundleId = stringOf(j, "containerBundleId");
    s.stack = j.value("stack", false);
    // A page that is not an array still adds an empty list, so the pages after it keep their
    // positions.
    if (auto p = j.find("pages"); p != j.end() && p->is_array())
        for (const json& page : *p) s.pages.push_back(listFrom(page));
    return s;
}

// Entries that are no objects are dropped and the later ones move up: [7, {"kind":1}] gives a list
// of one icon.
IconSnapshot::List listFrom(const json& icons) {
    IconSnapshot::List out;
    if (!icons.is_array()) return out;
    for (const json& i : icons)
        if (i.is_object()) out.push_back(iconFrom(i));
    return out;
}

// Used by both alerts and alertsText, so the fields cannot differ between the two.
json textFieldsOf(const ui::AlertSnapshot& alert) {
    json fields = json::array();
    for (const auto& f : alert.textFields)
        fields.push_back({{"text", ns::Utf8::valid(f.text)},
                          {"placeholder", text(f.placeholder)},
                          {"keyboardType", f.keyboardType},
                          {"autocapitalizationType", f.autocapitalizationType}});
    return fields;
}

} // namespace

// The switch has no default, so a compiler can warn when a new kind is not handled; the null at
// the end is for a value outside the enum.
json ScreenJson::icon(const IconSnapshot& icon) {
    switch (icon.kind) {
    case IconSnapshot::Kind::app:
        return {{"kind", "app"}, {"bundleId", icon.bundleId}, {"displayName", icon.displayName}};
    case IconSnapshot::Kind::widget: {
        json d = {{"kind", "widget"},
                  {"identifier", icon.identifier},
                  {"gridSize", icon.gridSize},
                  {"containerBundleId", icon.containerBundleId},
                  {"displayName", icon.displayName}};
        // Written only when true. The reader takes a missing member as false, so the flag still
        // survives the way there and back.
        if (icon.stack) d["stack"] = true;
        return d;
    }
    case IconSnapshot::Kind::folder: {
        json pages = json::array();
        for (const IconSnapshot::List& page : icon.pages) pages.push_back(list(page));
        return {{"kind", "folder"}, {"displayName", icon.displayName}, {"pages", std::move(pages)}};
    }
    }
    return nullptr;
}

json ScreenJson::list(const IconSnapshot::List& icons) {
    // Must start as an array: a plain json is null, and an empty page would then come out as null
    // instead of [].
    json out = json::array();
    for (const IconSnapshot& i : icons) out.push_back(icon(i));
    return out;
}

// Members in the order a document writes them (by name), so that the text is the document's.
void ScreenJson::appendList(std::string& out, const IconSnapshot::List& icons) {
    out += '[';
    for (size_t n = 0; n < icons.size(); ++n) {
        if (n) out += ',';
        appendIcon(out, icons[n]);
    }
    out += ']';
}

// Members stand sorted by name, as nlohmann's default object keeps them: containerBundleId,
// displayName, gridSize, identifier, kind, stack. A new member has to go in at its sorted place,
// or the text no longer matches that of list.
void ScreenJson::appendIcon(std::string& out, const IconSnapshot& icon) {
    switch (icon.kind) {
    case IconSnapshot::Kind::app: appendApp(out, icon.bundleId, icon.displayName); break;
    case IconSnapshot::Kind::widget:
        out += "{\"containerBundleId\":";
        appendString(out, icon.containerBundleId);
        out += ",\"displayName\":";
        appendString(out, icon.displayName);
        out += ",\"gridSize\":";
        appendString(out, icon.gridSize);
        out += ",\"identifier\":";
        appendString(out, icon.identifier);
        // The optional stack sorts last, so each of the two endings can close the object itself.
        out += icon.stack ? ",\"kind\":\"widget\",\"stack\":true}" : ",\"kind\":\"widget\"}";
        break;
    case IconSnapshot::Kind::folder:
        appendFolderStart(out, icon.displayName);
        for (size_t p = 0; p < icon.pages.size(); ++p) {
            if (p) out += ',';
            appendList(out, icon.pages[p]);
        }
        appendFolderEnd(out);
        break;
    }
}

void ScreenJson::appendApp(std::string& out, std::string_view bundleId, std::string_view displayName) {
    out += "{\"bundleId\":";
    appendString(out, bundleId);
    out += ",\"displayName\":";
    appendString(out, displayName);
    out += ",\"kind\":\"app\"}";
}

// Leaves both the object and its pages array open, so the text is valid JSON only after
// appendFolderEnd. A folder "Tools" with one empty page ends up as
// {"displayName":"Tools","kind":"folder","pages":[[]]}.
void ScreenJson::appendFolderStart(std::string& out, std::string_view displayName) {
    out += "{\"displayName\":";
    appendString(out, displayName);
    out += ",\"kind\":\"folder\",\"pages\":[";
}

void ScreenJson::appendFolderEnd(std::string& out) { out += "]}"; }

json ScreenJson::image(const ui::ImageSnapshot& image) {
    switch (image.kind) {
    case ui::ImageSnapshot::Kind::none: return nullptr;
    case ui::ImageSnapshot::Kind::other: return {{"description", image.description}};
    case ui::ImageSnapshot::Kind::image: break;
    }
    // Two bare numbers in braces make a JSON array; only a list of pairs that each start with a
    // string becomes an object. So size is [w,h].
    return {{"size", {image.size.width, image.size.height}},
            {"scale", image.scale},
            {"renderingMode", image.renderingMode},
            {"file", image.file ? json(*image.file) : json(nullptr)}};
}

json ScreenJson::menu(const std::optional<springboard::MenuSnapshot>& menu) {
    // No menu is null, which differs from a menu whose items and rows are both empty arrays.
    if (!menu) return nullptr;
    json items = json::array(), rows = json::array();
    for (const auto& item : menu->items)
        items.push_back({{"title", text(item.title)}, {"type", text(item.type)}, {"bundleIdentifierToLaunch", text(item.bundleIdentifierToLaunch)}});
    for (const auto& row : menu->rows)
        rows.push_back({{"title", text(row.title)}, {"subtitle", text(row.subtitle)}, {"image", image(row.image)}});
    return {{"icon", menu->icon ? icon(*menu->icon) : json(nullptr)}, {"items", std::move(items)}, {"rows", std::move(rows)}};
}

json ScreenJson::alerts(const std::vector<ui::AlertSnapshot>& alerts) {
    json out = json::array();
    for (const ui::AlertSnapshot& alert : alerts) {
        json buttons = json::array();
        for (const auto& b : alert.buttons) buttons.push_back({{"title", text(b.title)}, {"style", buttonStyle(b.style)}});
        json fields = textFieldsOf(alert);
        json a = {{"title", text(alert.title)},
                  {"message", text(alert.message)},
                  {"style", alert.actionSheet ? "actionSheet" : "alert"},
                  {"buttons", std::move(buttons)},
                  {"textFields", std::move(fields)},
                  {"windowLevel", alert.windowLevel},
                  {"anchor", nullptr}};
        // The member was set to null above, so it is present for every alert; here it is replaced
        // by x, y, width and height in that order.
        if (const auto& r = alert.anchor) a["anchor"] = {r->origin.x, r->origin.y, r->size.width, r->size.height};
        out.push_back(std::move(a));
    }
    return out;
}

// Members are written in the order title, message, style, buttons and so on, not sorted by name.
// The result therefore equals alerts() once parsed, but not byte for byte. No alerts give "[]".
std::string ScreenJson::alertsText(const std::vector<ui::AlertSnapshot>& alerts) {
    std::string out = "[";
    for (size_t n = 0; n < alerts.size(); ++n) {
        const ui::AlertSnapshot& alert = alerts[n];
        if (n) out += ',';
        out += "{\"title\":";
        appendText(out, alert.title);
        out += ",\"message\":";
        appendText(out, alert.message);
        // The fixed text also opens the buttons array, which is closed after the loop; an alert
        // without buttons gets [].
        out += alert.actionSheet ? ",\"style\":\"actionSheet\",\"buttons\":[" : ",\"style\":\"alert\",\"buttons\":[";
        for (size_t i = 0; i < alert.buttons.size(); ++i) {
            out += i ? ",{\"title\":" : "{\"title\":";
            appendText(out, alert.buttons[i].title);
            out += ",\"style\":\"";
            out += buttonStyle(alert.buttons[i].style);
            out += "\"}";
        }
        out += "],\"textFields\":";
        // Only alerts that have text fields pay for building a document.
        out += alert.textFields.empty() ? "[]" : json(textFieldsOf(alert)).dump();
        out += ",\"windowLevel\":";
        appendNumber(out, alert.windowLevel);
        out += ",\"anchor\":";
        if (const auto& r = alert.anchor) {
            out += '[';
            appendNumber(out, r->origin.x);
            out += ',';
            appendNumber(out, r->origin.y);
            out += ',';
            appendNumber(out, r->size.width);
            out += ',';
            appendNumber(out, r->size.height);
            out += ']';
        } else {
            out += "null";
        }
        out += '}';
    }
    return out + "]";
}

json ScreenJson::choice(const springboard::MenuChoice& choice) {
    using Kind = springboard::MenuChoice::Kind;
    // Shortcuts carry their type and outcome; the other kinds share "action" as their kind and are
    // told apart by the action member. launched is null when the choice holds none.
    switch (choice.kind) {
    case Kind::shortcut:
        return {{"title", choice.title},
                {"kind", "shortcut"},
                {"type", choice.type},
                {"accepted", choice.accepted},
                {"launched", choice.launched ? json(*choice.launched) : json(nullptr)}};
    case Kind::editHomeScreen:
        return {{"title", choice.title}, {"kind", "action"}, {"action", "editHomeScreen"}};
    case Kind::removeApp:
        return {{"title", choice.title}, {"kind", "action"}, {"action", "removeApp"}, {"alert", choice.alert}};
    case Kind::share:
        return {{"title", choice.title}, {"kind", "action"}, {"action", "share"}};
    }
    return nullptr;
}

json ScreenJson::model(const ui::DeviceModel& m) {
    // Pixels are worked out from the points: 100 by 200 points at scale 3 give [300,600]. Every
    // idiom but pad is written as "phone".
    return {{"identifier", m.identifier},
            {"name", m.name},
            {"productType", m.productType},
            {"idiom", m.idiom == ui::DeviceModel::Idiom::pad ? "pad" : "phone"},
            {"points", {m.points.width, m.points.height}},
            {"scale", m.scale},
            {"pixels", {m.points.width * m.scale, m.points.height * m.scale}},
            {"statusBarHeight", m.statusBarHeight},
            {"navigationBarHeight", m.navigationBarHeight},
            {"homeButton", m.homeButton}};
}

json ScreenJson::home(const springboard::HomeScreenSnapshot& home) {
    json pages = json::array();
    for (const IconSnapshot::List& page : home.pages) pages.push_back(list(page));
    return {{"systemVersion", home.systemVersion}, {"dock", list(home.dock)}, {"pages", std::move(pages)}, {"menu", menu(home.menu)}};
}

// Reads what home() writes, apart from the menu. A value that is no object, such as null or a
// string, gives an empty snapshot.
springboard::HomeScreenSnapshot ScreenJson::layoutFrom(const json& description) {
    springboard::HomeScreenSnapshot s;
    if (!description.is_object()) return s;
    s.systemVersion = stringOf(description, "systemVersion");
    // The dock needs no type check here because listFrom returns an empty list for anything that
    // is not an array.
    if (auto d = description.find("dock"); d != description.end()) s.dock = listFrom(*d);
    if (auto p = description.find("pages"); p != description.end() && p->is_array())
        for (const json& page : *p) s.pages.push_back(listFrom(page));
    return s;
}

} // namespace sim
