// The folder picker's sheet for many folders, and one move into a folder with its durable save
// on a full 15-page home screen. The binary is named SpringBoard because the library acts only
// in that process.
#include "FolderActionDispatch.h"
#include "FolderMoveTiming.h"
#include "HomeScreenLayout.h"
#include "FolderPicker.h"
#include "rt/Bridge.h"
#include "Startup.h"
#include "foundation/Array.h"
#include "foundation/Dictionary.h"
#include "foundation/RunLoop.h"
#include "foundation/String.h"
#include "foundation/testing/TemporaryDeviceRoot.h"
#include "host/Host.h"
#include "springboard/Folder.h"
#include "springboard/HomeScreen.h"
#include "springboard/IconStateFile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

namespace {

using objc::Id;

// A device whose home screen has 15 full pages: apps and, on every page, two folders of four
// ("Folder <page>-<0 or 1>"), Maps first on the first.
struct Device {
    ns::test::TemporaryDeviceRoot root{"corbelle-folders-bench"};
    Device() {
        root.makeDirectories("/var/mobile/Library/Preferences");
        root.writeSystemVersion("14.4.1");
        bench::HomeScreenLayout layout;
        layout.leadingApps = {"com.apple.Maps"};
        layout.pages = 15;
        layout.foldersPerPage = 2;
        layout.appsPerFolder = 4;
        layout.folderName = [](size_t n) { return "Folder " + std::to_string(n / 2) + "-" + std::to_string(n % 2); };
        root.writePropertyList(springboard::IconStateFile::devicePath, layout.plist());
        springboard::HomeScreen::start();
        corbelle::Startup::run();
    }
};

Device& device() {
    static Device d;
    return d;
}

// Folder names as people give them: words, cases, accents, digits, emoji.
std::vector<Id> makeFolders(size_t n) {
    static const char* words[] = {"Work", "apps", "Games", "\u00e9clair", "Beta", "beta", "Travel", "Z\u00fcrich",
                                  "Photos", "\U0001F3AE Play", "Finance", "news", "Kids", "Tools", "Music", "Reading"};
    std::mt19937 rng(42);
    std::vector<Id> folders;
    folders.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        std::string name = std::string(words[rng() % std::size(words)]) + " " + std::to_string(rng() % 100000);
        folders.push_back(springboard::Folder::make(name));
    }
    return folders;
}

void sheetEntries(benchmark::State& state) {
    device();
    std::vector<Id> made = makeFolders(static_cast<size_t>(state.range(0)));
    Id list = ns::array(made);
    for (auto _ : state) {
        rt::AutoreleasePool pool;
        benchmark::DoNotOptimize(corbelle::folderSheetEntries(rt::standin::borrowed(list), true, false));
    }
    state.SetComplexityN(state.range(0));
    for (const Id& f : made) static_cast<springboard::Folder*>(f.get())->detach();
}
BENCHMARK(sheetEntries)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oNLogN);

// One choice of a folder in the sheet until its durable save (bench::timeMovesBetweenFolders).
void moveIntoFolderAndSave(benchmark::State& state) {
    device();
    std::vector<double> samples = bench::timeMovesBetweenFolders(state, "Folder 7-0", "Folder 14-1");
    std::sort(samples.begin(), samples.end());
    if (!samples.empty()) {
        state.counters["median_ms"] = samples[samples.size() / 2] * 1e3;
        state.counters["p90_ms"] = samples[samples.size() * 9 / 10] * 1e3;
    }
}
BENCHMARK(moveIntoFolderAndSave)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
