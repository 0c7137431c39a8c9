#include "DeviceLayout.h"

#include "foundation/PropertyListGuard.h"

#include <nlohmann/json.hpp>
#include <plist/plist.h>
#include "uikit/DeviceModel.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

namespace sim {

DeviceLayout::DeviceLayout(std::string root) : root_(std::move(root)) {
    while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
}

std::string DeviceLayout::path(const std::string& devicePath) const {
    if (devicePath.empty() || devicePath == "/") return root_;
    return devicePath.front() == '/' ? root_ + devicePath : root_ + "/" + devicePath;
}

bool DeviceLayout::exists() const {
    struct stat st{};
    return ::stat(markerFile().c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

const std::vector<DeviceExecutable>& DeviceLayout::executables() {
    static const std::vector<DeviceExecutable> all = {
        {"launchd", "/sbin/launchd"},
        {"backboardd", "/usr/libexec/backboardd"},
        {"SpringBoard", "/System/Library/CoreServices/SpringBoard.app/SpringBoard"},
        {"defaults", "/usr/bin/defaults"},
        {"killall", "/usr/bin/killall"},
        {"Preferences", "/Applications/Preferences.app/Preferences"},
    };
    return all;
}

const std::vector<DeviceExecutable>& DeviceLayout::systemLibraries() {
    static const std::vector<DeviceExecutable> all = [] {
        std::vector<DeviceExecutable> libs;
        for (const char* name : {"objcrt", "foundation", "loader", "cfprefs", "settingskit", "uikit", "springboard", "preferences",
                                 "settingskitui", "simcore", "screencore", "screenserver"})
            libs.push_back({std::string("lib") + name + ".so", std::string("/usr/lib/lib") + name + ".so"});
        return libs;
    }();
    return all;
}

const DeviceExecutable* DeviceLayout::executable(const std::string& name) {
    for (const auto& e : executables())
        if (e.name == name) return &e;
    return nullptr;
}

std::string DeviceLayout::executablePath(const std::string& name) const {
    const DeviceExecutable* e = executable(name);
    return e ? path(e->devicePath) : std::string();
}

namespace {

// A small file's bytes; empty when it is missing, unreadable or larger than limit.
std::string smallFile(const std::string& hostPath, size_t limit) {
    std::ifstream in(hostPath, std::ios::binary);
    std::string bytes;
    if (!in) return bytes;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (bytes.size() > limit) bytes.clear();
    return bytes;
}

} // namespace

// Read with libplist itself (behind the platform's guard), not through Foundation's objects: the
// simdevice command reads it and loads no platform library.
std::string DeviceLayout::systemVersion() const {
    std::string bytes = smallFile(systemVersionPlist(), 64 * 1024);
    // Checked (or made plain) as the platform's reader does before libplist sees the bytes.
    if (ns::PropertyListGuard::isBinary(bytes)) {
        if (!ns::PropertyListGuard::checkBinary(bytes).empty()) bytes.clear();
    } else if (bytes.find("<plist") != std::string::npos) {
        std::string plain;
        bytes = ns::PropertyListGuard::prepareXml(bytes, plain).empty() ? plain : std::string();
    } else {
        bytes.clear(); // OpenStep text, or nothing: what create recorded stands in
    }
    plist_t root = nullptr;
    if (!bytes.empty()) plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    std::unique_ptr<void, void (*)(plist_t)> owner(root, plist_free);
    if (!root || plist_get_node_type(root) != PLIST_DICT) return markerValue("systemVersion");
    plist_t value = plist_dict_get_item(root, "ProductVersion");
    if (!value || plist_get_node_type(value) != PLIST_STRING) return {};
    char* text = nullptr;
    plist_get_string_val(value, &text);
    std::string version = text ? text : "";
    std::free(text);
    return version;
}

std::string DeviceLayout::markerValue(const std::string& key) const {
    const auto marker = nlohmann::json::parse(smallFile(markerFile(), 64 * 1024), nullptr, false);
    if (!marker.is_object()) return {};
    auto it = marker.find(key);
    return it != marker.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string DeviceLayout::deviceDescriptionPlist() const { return path(ui::DeviceModel::descriptionFile); }

} // namespace sim
