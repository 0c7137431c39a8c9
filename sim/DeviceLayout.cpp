#include "DeviceLayout.h"

#include "foundation/Dictionary.h"
#include "foundation/PropertyList.h"
#include "foundation/String.h"
#include "uikit/DeviceModel.h"

#include <sys/stat.h>

namespace sim {

// Trailing slashes go, so that path can append "/var/run" without doubling one; a root of "/" is
// kept.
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
    // Built once and never changed, so the pointers executable returns stay valid until the
    // program ends.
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

const DeviceExecutable* DeviceLayout::executable(const std::string& name) {
    for (const auto& e : executables())
        if (e.name == name) return &e;
    return nullptr;
}

std::string DeviceLayout::executablePath(const std::string& name) const {
    const DeviceExecutable* e = executable(name);
    // An unknown name has to give an empty string here, because path would turn an empty device
    // path into the root.
    return e ? path(e->devicePath) : std::string();
}

std::string DeviceLayout::systemVersion() const {
    auto plist = ns::PropertyList::readFile(systemVersionPlist());
    auto dict = objc::cast<ns::Dictionary>(plist.value);
    return dict ? ns::text(dict->objectForKey("ProductVersion")) : std::string();
}

std::string DeviceLayout::deviceDescriptionPlist() const { return path(ui::DeviceModel::descriptionFile); }

std::string DeviceLayout::model() const {
    auto dict = objc::cast<ns::Dictionary>(ns::PropertyList::readFile(deviceDescriptionPlist()).value);
    return dict ? ns::text(dict->objectForKey("Model")) : std::string();
}

} // namespace sim
