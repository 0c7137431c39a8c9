#include "ToolFiles.h"

#include "sim/simdevice/ToolFilePaths.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace sim {

namespace {

// A path relative to the executable's directory, made absolute and tidy for messages.
std::string beside(const char* relative) {
    const fs::path p = fs::path(ToolFiles::executableDir()) / relative;
    return p.lexically_normal().string();
}

std::string pick(const char* inBuild, const char* inInstall) { return beside(ToolFiles::installed() ? inInstall : inBuild); }

} // namespace

std::string ToolFiles::executableDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

bool ToolFiles::installed() {
    static const bool isInstalled = [] {
        std::error_code ec;
        return fs::is_directory(beside(SIM_INSTALL_DEVICE_FILES), ec);
    }();
    return isInstalled;
}

std::string ToolFiles::deviceFilesDir() { return pick(SIM_BUILD_DEVICE_FILES, SIM_INSTALL_DEVICE_FILES); }
std::string ToolFiles::basePackagesDir() { return pick(SIM_BUILD_BASE_PACKAGES, SIM_INSTALL_BASE_PACKAGES); }
std::string ToolFiles::package() { return pick(SIM_BUILD_PACKAGE_FILE, SIM_INSTALL_PACKAGE_FILE); }
std::string ToolFiles::debugClient() { return deviceFilesDir() + "/" SIM_DEBUG_CLIENT_NAME; }
std::string ToolFiles::systemFilesModule() { return pick(SIM_BUILD_SYSTEM_FILES_MODULE_FILE, SIM_INSTALL_SYSTEM_FILES_MODULE_FILE); }
std::string ToolFiles::screenshotScript() { return pick(SIM_BUILD_SCREENSHOT_SCRIPT_FILE, SIM_INSTALL_SCREENSHOT_SCRIPT_FILE); }
std::string ToolFiles::screenAssetsDir() { return pick(SIM_BUILD_SCREEN_ASSETS, SIM_INSTALL_SCREEN_ASSETS); }

} // namespace sim
