/*
 * Sets and reports two display settings of a device: its light or dark appearance and the
 * overrides of its status bar. The appearance is changed by the device's own defaults tool but
 * read straight from the global preferences file. The status bar's overrides are a property list
 * that is read into JSON, merged with the given options and written back whole. Both commands read
 * their file again after a change, so the JSON they print shows what is stored and not what was
 * asked for.
 */
#include "DisplayCommands.h"

#include "CommandOptions.h"
#include "sim/device/MessageText.h"
#include "sim/device/StatusBar.h"

#include "foundation/AtomicFile.h"
#include "foundation/Utf8.h"

#include <nlohmann/json.hpp>
#include <plist/plist.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>

namespace sim {

using nlohmann::json;

namespace {

// The platform's names (see ui::TraitCollection, which reads them on the device).
constexpr const char* appearanceKey = "AppleInterfaceStyle";
constexpr const char* darkValue = "Dark";
constexpr const char* globalPreferences = "/var/mobile/Library/Preferences/.GlobalPreferences.plist";
constexpr const char* timeKey = "time";

using Plist = std::unique_ptr<void, void (*)(plist_t)>;

// A property list file (binary or XML) as libplist reads it; none when absent or unreadable.
Plist readPlist(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    plist_t root = nullptr;
    // An absent file gives no bytes and leaves root null, which callers treat as no dictionary.
    // The limit of 16 MiB (1 << 24) also keeps the size within the 32 bits libplist takes.
    if (!bytes.empty() && bytes.size() < (1u << 24)) plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    return Plist(root, plist_free);
}

std::optional<std::string> stringIn(const Plist& dict, const char* key) {
    if (!dict || plist_get_node_type(dict.get()) != PLIST_DICT) return std::nullopt;
    // The dictionary still owns this node, so it must not be freed here. The text fetched below is
    // a copy that the caller has to free.
    plist_t value = plist_dict_get_item(dict.get(), key);
    if (!value || plist_get_node_type(value) != PLIST_STRING) return std::nullopt;
    char* text = nullptr;
    plist_get_string_val(value, &text);
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

// Tests for the key alone, so a value of an unexpected type counts as present too.
bool hasKey(const Plist& dict, const char* key) {
    return dict && plist_get_node_type(dict.get()) == PLIST_DICT && plist_dict_get_item(dict.get(), key);
}

// The overrides file as a JSON object of what it holds (see StatusBar).
json overrides(const DeviceLayout& layout) {
    const Plist dict = readPlist(layout.path(StatusBar::overridesFile));
    json out = json::object();
    if (!dict || plist_get_node_type(dict.get()) != PLIST_DICT) return out;
    // An empty time counts as no override.
    if (auto t = stringIn(dict, timeKey); t && !t->empty()) out[timeKey] = *t;
    if (auto st = stringIn(dict, StatusBar::batteryStateKey)) out[StatusBar::batteryStateKey] = *st;
    for (const char* key : {StatusBar::batteryLevelKey, StatusBar::wifiBarsKey, StatusBar::cellularBarsKey}) {
        plist_t value = plist_dict_get_item(dict.get(), key);
        // A value of another type is skipped, so one bad entry does not hide the others. Since the
        // file is rewritten from this object, such an entry is gone after the next change.
        if (!value || plist_get_node_type(value) != PLIST_UINT) continue;
        uint64_t n = 0;
        plist_get_uint_val(value, &n);
        out[key] = static_cast<int64_t>(n);
    }
    return out;
}

int64_t whole(const std::string& option, const std::string& text, int64_t low, int64_t high) {
    size_t used = 0;
    int64_t n = 0;
    try {
        n = std::stoll(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // used must cover the whole text: "42x" stops at 2 of 3 characters and is refused. Empty,
    // non-numeric and overflowing text makes stoll throw, which leaves used at 0 and ends in the
    // same message.
    if (used == 0 || used != text.size() || n < low || n > high)
        throw std::invalid_argument(option + " is a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                                    " (got " + MessageText::quoted(text) + ")");
    return n;
}

// Merges the options into the overrides and writes them atomically; --clear removes the file.
void writeOverrides(const DeviceLayout& layout, const CommandOptions& options) {
    const std::string path = layout.path(StatusBar::overridesFile);
    std::error_code ec;
    if (options.has("--clear")) {
        // Checked before the removal, so a refused command leaves the overrides as they were.
        if (options.has("--time") || options.has("--battery-level") || options.has("--battery-state") || options.has("--wifi-bars") ||
            options.has("--cellular-bars"))
            throw std::invalid_argument("status-bar: --clear takes no other option");
        // Removing a file that does not exist sets no error, so clearing twice succeeds.
        std::filesystem::remove(path, ec);
        if (ec) throw std::runtime_error("cannot clear the status bar's overrides: " + ec.message());
        return;
    }
    if (!options.any()) throw std::invalid_argument("usage: simdevice status-bar [--time T] [--battery-level N] [--battery-state S] "
                                                    "[--wifi-bars N] [--cellular-bars N] | --clear");
    // Starting from the stored values keeps what this call does not name: after --time 9:41, a
    // later --wifi-bars 2 leaves the time in place. The file is written at the very end, so an
    // invalid option changes nothing.
    json now = overrides(layout);
    if (auto time = options.value("--time")) {
        // The length is counted in bytes, not characters: "9:41" is 4, while a character outside
        // ASCII takes 2 to 4.
        if (time->empty() || time->size() > StatusBar::maxTimeLength || !ns::Utf8::isValid(*time) ||
            time->find_first_of("\r\n") != std::string::npos)
            throw std::invalid_argument("the status bar's time must be one line of 1 to " +
                                        std::to_string(StatusBar::maxTimeLength) + " bytes, like 9:41");
        now[timeKey] = *time;
    }
    if (auto v = options.value("--battery-level")) now[StatusBar::batteryLevelKey] = whole("--battery-level", *v, 0, 100);
    if (auto v = options.value("--wifi-bars")) now[StatusBar::wifiBarsKey] = whole("--wifi-bars", *v, 0, 3);
    if (auto v = options.value("--cellular-bars")) now[StatusBar::cellularBarsKey] = whole("--cellular-bars", *v, 0, 4);
    if (auto v = options.value("--battery-state")) {
        if (*v != "charging" && *v != "charged" && *v != "discharging")
            throw std::invalid_argument("--battery-state is charging, charged or discharging (got " + MessageText::quoted(*v) + ")");
        now[StatusBar::batteryStateKey] = *v;
    }
    Plist dict(plist_new_dict(), plist_free);
    // The values are strings or whole numbers, as overrides() and the options above produce
    // nothing else. The dictionary takes ownership of each new node, so freeing dict frees them
    // all.
    for (const auto& [key, value] : now.items())
        plist_dict_set_item(dict.get(), key.c_str(),
                            value.is_string() ? plist_new_string(value.get<std::string>().c_str())
                                              : plist_new_uint(static_cast<uint64_t>(value.get<int64_t>())));
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(dict.get(), &xml, &length);
    // libplist allocates the XML, so it is copied before being freed.
    const std::string bytes(xml ? xml : "", length);
    std::free(xml);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (!ns::AtomicFile::write(path, bytes, {}))
        throw std::runtime_error("cannot write " + path);
}

} // namespace

void DisplayCommands::checkAppearance(const std::string& appearance) {
    if (appearance != "dark" && appearance != "light")
        throw std::invalid_argument("the appearance is dark or light (got " + MessageText::quoted(appearance) + ")");
}

void DisplayCommands::setAppearance(SimDevice& device, const std::string& appearance) {
    checkAppearance(appearance);
    // Stays 0 when light is asked for and the key is already absent: there is nothing to delete,
    // the tool is not run, and the call succeeds.
    int status = 0;
    if (appearance == "dark")
        status = device.runDefaults({"write", ".GlobalPreferences", appearanceKey, "-string", darkValue});
    else if (hasKey(readPlist(device.layout().path(globalPreferences)), appearanceKey))
        status = device.runDefaults({"delete", ".GlobalPreferences", appearanceKey}); // light: the key's absence
    if (status != 0) throw std::runtime_error("the device's defaults tool could not set the appearance");
}

int DisplayCommands::appearance(SimDevice& device, const std::vector<std::string>& args) {
    if (args.size() > 1) throw std::invalid_argument("usage: simdevice appearance [dark|light]");
    if (!args.empty()) setAppearance(device, args[0]);
    else if (!device.exists()) throw std::runtime_error("no such device: " + device.root());
    // An absent key gives an empty optional, which equals no string, so anything but exactly
    // "Dark" is reported as light.
    const bool dark = stringIn(readPlist(device.layout().path(globalPreferences)), appearanceKey) == std::string(darkValue);
    std::cout << json{{"device", device.root()}, {"appearance", dark ? "dark" : "light"}}.dump(2) << "\n";
    return 0;
}

int DisplayCommands::statusBar(SimDevice& device, const CommandOptions& options) {
    writeOverrides(device.layout(), options);
    json now = overrides(device.layout());
    // Settings without an override are reported as null and not left out, so the report has the
    // same keys each time, even after --clear.
    json report = {{"timeOverride", now.contains(timeKey) ? now[timeKey] : json(nullptr)}};
    for (const char* key : {StatusBar::batteryLevelKey, StatusBar::batteryStateKey, StatusBar::wifiBarsKey, StatusBar::cellularBarsKey})
        report[key] = now.contains(key) ? now[key] : json(nullptr);
    std::cout << json{{"device", device.root()}, {"statusBar", report}}.dump(2) << "\n";
    return 0;
}

} // namespace sim
