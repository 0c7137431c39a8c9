#include "DeviceRoot.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>

namespace ns {

namespace {
std::mutex rootMutex;
std::optional<std::string> explicitRoot; // set by setRoot; wins over the environment

// An absolute root without trailing slashes; "/" and "" both mean no root.
std::string normaliseRoot(std::string r) {
    if (r.empty()) return r;
    if (r.front() != '/') {
        std::error_code ec;
        auto abs = std::filesystem::absolute(r, ec);
        if (ec) return {};
        r = abs.lexically_normal().string();
    }
    while (!r.empty() && r.back() == '/') r.pop_back();
    return r;
}
} // namespace

std::string DeviceRoot::root() {
    std::lock_guard lock(rootMutex);
    if (explicitRoot) return *explicitRoot;
    const char* env = std::getenv("SIMDEVICE_ROOT");
    return normaliseRoot(env ? env : "");
}

void DeviceRoot::setRoot(std::string root) {
    std::lock_guard lock(rootMutex);
    if (root.empty())
        explicitRoot.reset();
    else
        explicitRoot = normaliseRoot(std::move(root));
}

std::string DeviceRoot::resolve(const std::string& devicePath) {
    if (devicePath.empty() || devicePath.front() != '/') return {};
    if (devicePath.find('\0') != std::string::npos) return {};
    // Rebuilt component by component: "." and empty components drop out, ".." refuses the path,
    // so the result always lies under the root.
    std::string out = root();
    size_t i = 0;
    bool any = false;
    while (i < devicePath.size()) {
        size_t j = devicePath.find('/', i);
        if (j == std::string::npos) j = devicePath.size();
        std::string_view part(devicePath.data() + i, j - i);
        i = j + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") return {};
        out.push_back('/');
        out.append(part.data(), part.size());
        any = true;
    }
    if (!any && out.empty()) out.push_back('/');
    return out;
}

} // namespace ns
