#include "Screenshot.h"

#include "sim/hostcommand/HostCommand.h"

#include "sim/simdevice/ToolFiles.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace sim {

namespace {

std::string program(const char* variable, std::initializer_list<const char*> names, const std::string& missing) {
    if (const char* set = std::getenv(variable); set && *set) {
        if (auto p = HostCommand::find(set)) return *p;
        throw std::runtime_error(std::string("$") + variable + " names " + set + ", which is not an executable program");
    }
    for (const char* name : names)
        if (auto p = HostCommand::find(name)) return *p;
    throw std::runtime_error(missing);
}

} // namespace

void Screenshot::take(const std::string& url, const ui::DeviceModel& model, const std::string& file) {
    if (fs::path(file).extension() != ".png") throw std::runtime_error("a screenshot is a .png file (got " + file + ")");
    std::error_code ec;
    const fs::path target = fs::absolute(file, ec);
    if (ec || !fs::is_directory(target.parent_path(), ec))
        throw std::runtime_error("no folder for " + file + " (" + target.parent_path().string() + " does not exist)");
    const std::string chromium = program("CHROMIUM", {"chromium", "chromium-browser"},
                                         "screenshot needs Chromium, and there is none on PATH (nor $CHROMIUM): "
                                         "scripts/install-deps.sh installs Debian's chromium");
    const std::string node = program("NODE", {"node", "nodejs"},
                                     "screenshot needs Node.js, and there is none on PATH (nor $NODE): "
                                     "scripts/install-deps.sh installs it");
    const auto r = HostCommand::run(node, {ToolFiles::screenshotScript(), url, target.string(), std::to_string(int(model.points.width)),
                                           std::to_string(int(model.points.height)), std::to_string(int(model.scale)), chromium});
    if (r.status != 0) {
        const std::string why = r.lastErrorLine();
        throw std::runtime_error("the screenshot failed: " + (why.empty() ? "node ended with status " + std::to_string(r.status) : why));
    }
}

} // namespace sim
