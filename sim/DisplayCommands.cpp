/*
 * Changes the display's settings by two routes: the appearance goes through the device's defaults
 * tool, while the clock's text is written straight to the overrides file. Each command makes its
 * change and then reads the file back, so the JSON it prints shows what is stored and not what was
 * asked for. The reading helpers turn an absent file, an unreadable one and a value of the wrong
 * type into the same empty result.
 */
#include "DisplayCommands.h"

#include "MessageText.h"
#include "StatusBar.h"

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
    // Files that are empty or hold 16,777,216 bytes (1 << 24) or more are not parsed; root stays
    // null and they count as absent.
    if (!bytes.empty() && bytes.size() < (1u << 24)) plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    return Plist(root, plist_free);
}

std::optional<std::string> stringIn(const Plist& dict, const char* key) {
    if (!dict || plist_get_node_type(dict.get()) != PLIST_DICT) return std::nullopt;
    plist_t value = plist_dict_get_item(dict.get(), key);
    if (!value || plist_get_node_type(value) != PLIST_STRING) return std::nullopt;
    char* text = nullptr;
    // This makes a copy that the caller must free, while value still belongs to the dictionary and
    // must not be freed.
    plist_get_string_val(value, &text);
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

// Unlike stringIn(), accepts a value of any type, so setAppearance() also deletes one that is no
// string.
bool hasKey(const Plist& dict, const char* key) {
    return dict && plist_get_node_type(dict.get()) == PLIST_DICT && plist_dict_get_item(dict.get(), key);
}

std::optional<std::string> timeOverride(const DeviceLayout& layout) {
    auto t = stringIn(readPlist(layout.path(StatusBar::overridesFile)), timeKey);
    // An empty text counts as no override.
    return t && !t->empty() ? t : std::nullopt;
}

void writeTimeOverride(const DeviceLayout& layout, const std::optional<std::string>& time) {
    const std::string path = layout.path(StatusBar::overridesFile);
    std::error_code ec;
    if (!time) {
        // Removing a file that is not there sets no error, so clearing twice succeeds.
        std::filesystem::remove(path, ec);
        if (ec) throw std::runtime_error("cannot clear the status bar's overrides: " + ec.message());
        return;
    }
    // The limit counts bytes, not characters: 9:41 takes 4, but an accented letter takes 2 or more
    // in UTF-8. A refused text leaves the stored override unchanged.
    if (time->empty() || time->size() > StatusBar::maxTimeLength || !ns::Utf8::isValid(*time) ||
        time->find_first_of("\r\n") != std::string::npos)
        throw std::invalid_argument("the status bar's time must be one line of 1 to " +
                                    std::to_string(StatusBar::maxTimeLength) + " bytes, like 9:41");
    Plist dict(plist_new_dict(), plist_free);
    plist_dict_set_item(dict.get(), timeKey, plist_new_string(time->c_str()));
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(dict.get(), &xml, &length);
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
    // Stays 0 when light is asked for and the key is already absent: no tool runs and the call
    // succeeds.
    int status = 0;
    if (appearance == "dark")
        status = device.runDefaults({"write", ".GlobalPreferences", appearanceKey, "-string", darkValue});
    else if (hasKey(readPlist(device.layout().path(globalPreferences)), appearanceKey))
        status = device.runDefaults({"delete", ".GlobalPreferences", appearanceKey}); // light: the key's absence
    if (status != 0) throw std::runtime_error("the device's defaults tool could not set the appearance");
}

int DisplayCommands::appearance(SimDevice& device, const std::vector<std::string>& args) {
    if (args.size() != 1) throw std::invalid_argument("usage: simdevice appearance dark|light");
    setAppearance(device, args[0]);
    // An empty optional equals no string, so a missing key reads as light.
    const bool dark = stringIn(readPlist(device.layout().path(globalPreferences)), appearanceKey) == std::string(darkValue);
    std::cout << json{{"device", device.root()}, {"appearance", dark ? "dark" : "light"}}.dump(2) << "\n";
    return 0;
}

int DisplayCommands::statusBar(SimDevice& device, const std::vector<std::string>& args) {
    // Left empty, this means clear. For --time=9:41 the prefix is 7 characters long, so substr(7)
    // gives 9:41; a bare --time= gives an empty text, which writeTimeOverride() refuses.
    std::optional<std::string> time;
    if (args.size() == 1 && args[0] == "--clear") time = std::nullopt;
    else if (args.size() == 2 && args[0] == "--time") time = args[1];
    else if (args.size() == 1 && args[0].rfind("--time=", 0) == 0) time = args[0].substr(7);
    else throw std::invalid_argument("usage: simdevice status-bar --time <text> | --clear");
    writeTimeOverride(device.layout(), time);
    // Printed as null when no override is stored.
    const auto now = timeOverride(device.layout());
    std::cout << json{{"device", device.root()}, {"statusBar", {{"timeOverride", now ? json(*now) : json(nullptr)}}}}.dump(2)
              << "\n";
    return 0;
}

} // namespace sim
