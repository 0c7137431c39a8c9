// A tree installed with `cmake --install`, moved elsewhere, makes and runs devices; a device keeps
// running after the tree that made it moves, on its own copies of the platform's libraries.
#include "SimDeviceRunner.h"

#include "foundation/testing/TemporaryDeviceRoot.h"
#include "sim/device/DeviceLayout.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <set>

namespace devicetest {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool isElf(const fs::path& p) { return readFile(p.string()).rfind("\x7f" "ELF", 0) == 0; }

// The RUNPATH of an ELF file; empty when it has none.
std::string runpath(const fs::path& file) {
    const std::string out = SimDeviceRunner::run("/usr/bin/readelf", {"-d", file.string()}).out;
    const size_t at = out.find("Library runpath: [");
    if (at == std::string::npos) return "";
    const size_t from = at + 18;
    return out.substr(from, out.find(']', from) - from);
}

// Every entry relative to the file's own place, none naming a folder of this machine.
void expectRelativeRunpaths(const fs::path& dir) {
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file() || !isElf(e.path())) continue;
        ++files;
        const std::string rp = runpath(e.path());
        size_t start = 0;
        while (start <= rp.size()) {
            const size_t end = std::min(rp.find(':', start), rp.size());
            const std::string entry = rp.substr(start, end - start);
            EXPECT_TRUE(entry.empty() || entry.rfind("$ORIGIN", 0) == 0) << e.path() << ": " << rp;
            start = end + 1;
        }
    }
    EXPECT_GT(files, 0) << dir;
}

pid_t pidOf(const json& status, const std::string& name) {
    for (const auto& p : status["processes"])
        if (p["name"] == name) return p.value("pid", 0);
    return 0;
}

TEST(InstalledTree, WorksWhereverItIsAndItsDevicesOutliveItsMove) {
    ns::test::TemporaryDeviceRoot scratch("corbelle-installed", ns::test::TemporaryDeviceRoot::ProcessRoot::Leave);
    const std::string first = scratch.root() + "/first", moved = scratch.root() + "/elsewhere/moved";
    CommandResult installed = SimDeviceRunner::run(CMAKE_COMMAND, {"--install", CORBELLE_BUILD_DIR, "--prefix", first});
    ASSERT_EQ(installed.status, 0) << installed.describe();
    fs::create_directories(scratch.root() + "/elsewhere");
    fs::rename(first, moved);
    for (const char* dir : {"/bin", "/lib", "/share/corbelle/device-files"}) expectRelativeRunpaths(moved + dir);

    const std::map<std::string, std::string> env = {{"XDG_DATA_HOME", scratch.root() + "/data"}, {"SIMDEVICE_DEVICE", ""}};
    std::string simdevice = moved + "/bin/simdevice";
    auto run = [&](const std::vector<std::string>& args) { return SimDeviceRunner::run(simdevice, args, env); };
    struct Shutdown {
        std::function<CommandResult(const std::vector<std::string>&)> run;
        ~Shutdown() { run({"shutdown", "all"}); }
    } guard{run};
    ASSERT_EQ(run({"create", "phone"}).status, 0);
    const std::string root = scratch.root() + "/data/simdevice/phone";
    expectRelativeRunpaths(root);

    // The tree moves again after it made the device: the device boots from the tree's new place.
    const std::string again = scratch.root() + "/again";
    fs::rename(moved, again);
    simdevice = again + "/bin/simdevice";
    CommandResult booted = run({"boot", "--device", "phone", "--port", "0"});
    ASSERT_EQ(booted.status, 0) << booted.describe();
    const json status = json::parse(run({"status", "--device", "phone"}).out, nullptr, false);
    ASSERT_TRUE(status.is_object());
    ASSERT_EQ(run({"long-press", "--device", "phone", "com.apple.Maps"}).status, 0);

    // The home screen runs on the device's own libraries, the screen's page comes from the tree.
    const pid_t springBoard = pidOf(status, "SpringBoard"), backboardd = pidOf(status, "backboardd");
    ASSERT_NE(springBoard, 0) << status.dump();
    const std::string maps = readFile("/proc/" + std::to_string(springBoard) + "/maps");
    std::set<std::string> ours;
    for (const auto& lib : sim::DeviceLayout::systemLibraries()) ours.insert(lib.name);
    int seen = 0;
    for (size_t at = 0; (at = maps.find('/', at)) != std::string::npos;) {
        const size_t end = maps.find('\n', at);
        const std::string path = maps.substr(at, end - at);
        at = end;
        if (!ours.count(fs::path(path).filename().string())) continue;
        ++seen;
        EXPECT_EQ(path.rfind(root + "/usr/lib/", 0), 0u) << path;
    }
    EXPECT_GT(seen, 0) << maps;
    ASSERT_NE(backboardd, 0);
    const std::string environ = readFile("/proc/" + std::to_string(backboardd) + "/environ");
    EXPECT_NE(environ.find(std::string("SIMDEVICE_SCREEN_ASSETS=") + again + "/share/screen/web"), std::string::npos);
}

} // namespace
} // namespace devicetest
