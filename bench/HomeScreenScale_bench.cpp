// The home screen at scale: the folder sheet and a move into a folder with its durable save on
// home screens of 100 to 100,000 folders, the load of a layout whose 15 pages are overfull (and
// the reading of its file alone), and
// a long-press after a change of a domain that holds a large array. The binary is named
// SpringBoard because the library acts only in that process.
#include "FolderActionDispatch.h"
#include "FolderMoveTiming.h"
#include "HomeScreenLayout.h"
#include "Startup.h"
#include "cfprefs/AppDomain.h"
#include "foundation/Array.h"
#include "foundation/Dictionary.h"
#include "foundation/Number.h"
#include "foundation/RunLoop.h"
#include "foundation/String.h"
#include "foundation/testing/TemporaryDeviceRoot.h"
#include "host/Host.h"
#include "springboard/Folder.h"
#include "springboard/HomeScreen.h"
#include "springboard/IconState.h"
#include "springboard/IconStateFile.h"
#include "uikit/AlertDriver.h"

#include <benchmark/benchmark.h>
// Under `valgrind --tool=callgrind --instr-atstart=no` only the measured part of the folder sheet
// counts: instruction counts that the machine's load does not move.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

using objc::Id;
using Clock = std::chrono::steady_clock;

constexpr const char* corbelleDomain = "/var/mobile/Library/Preferences/com.velmaro.corbelle.plist";

struct Device {
    ns::test::TemporaryDeviceRoot root{"corbelle-scale-bench"};
    Device() {
        root.makeDirectories("/var/mobile/Library/Preferences");
        root.writeSystemVersion("14.4.1");
        springboard::HomeScreen::start();
        corbelle::Startup::run();
    }
};

Device& device() {
    static Device d;
    return d;
}

// A layout of `folders` folders of two apps each, Maps first on the first page, on `pages`
// pages (0: as many pages of 24 as the folders need). The first two folders are named
// "Target A" and "Target B".
Id layoutWith(size_t folders, size_t pages = 0) {
    bench::HomeScreenLayout layout;
    layout.leadingApps = {"com.apple.Maps"};
    layout.folders = folders;
    layout.pages = pages;
    layout.folderName = [](size_t n) {
        return n == 0 ? std::string("Target A") : n == 1 ? std::string("Target B") : bench::HomeScreenLayout::peopleFolderName(n);
    };
    return layout.plist();
}

// Puts the layout on the running home screen as its load from the file would, without the
// file: the largest layouts exceed the size a layout file may have to be read back.
void showLayout(const Id& plist) {
    auto& home = *springboard::HomeScreen::instance();
    home.dismissMenu();
    springboard::IconState::Layout layout;
    std::string error;
    springboard::IconState::decode(plist, springboard::AppCatalog::loadFromDevice(), home.isModern(), layout, error);
    home.root().replaceContents(std::move(layout.pages), std::move(layout.dock));
    home.layoutWriter().forget();
    home.root().normalize();
    home.model().rebuildFolders();
}

void reportMedian(benchmark::State& state, std::vector<double>& samples) {
    std::sort(samples.begin(), samples.end());
    if (samples.empty()) return;
    state.counters["median_ms"] = samples[samples.size() / 2] * 1e3;
    state.counters["p90_ms"] = samples[samples.size() * 9 / 10] * 1e3;
}

// The menu entry tapped on Maps' context menu, until the sheet of every folder is presented;
// then Cancel. Returns the seconds until the sheet was shown.
double openAndCancelSheet(springboard::HomeScreen& home, bool measured = true) {
    home.longPress("com.apple.Maps");
    auto begin = Clock::now();
    if (measured) CALLGRIND_START_INSTRUMENTATION;
    home.tapMenu("Corbelle");
    while (ui::AlertDriver::shownAlerts().empty()) ns::RunLoop::main().drain();
    if (measured) CALLGRIND_STOP_INSTRUMENTATION;
    double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    ui::AlertDriver::press("Cancel");
    while (!ui::AlertDriver::shownAlerts().empty()) ns::RunLoop::main().drain();
    ns::RunLoop::main().drain();
    return seconds;
}

// The sheet as it opens again and again. The first one after the layout was shown, which makes
// the names' collation keys, is not measured here but by folderSheetFirstOpen.
void folderSheet(benchmark::State& state) {
    device();
    showLayout(layoutWith(static_cast<size_t>(state.range(0))));
    auto& home = *springboard::HomeScreen::instance();
    openAndCancelSheet(home, false);
    std::vector<double> samples;
    for (auto _ : state) {
        double seconds = openAndCancelSheet(home);
        state.SetIterationTime(seconds);
        samples.push_back(seconds);
    }
    state.SetComplexityN(state.range(0));
    reportMedian(state, samples);
}
BENCHMARK(folderSheet)
    ->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);

// The first sheet after every folder was given its name anew (as after a boot), so that no name
// has its collation key yet.
void folderSheetFirstOpen(benchmark::State& state) {
    device();
    showLayout(layoutWith(static_cast<size_t>(state.range(0))));
    auto& home = *springboard::HomeScreen::instance();
    const std::vector<objc::Ref<springboard::Folder>> folders = home.root().folders();
    std::vector<double> samples;
    for (auto _ : state) {
        for (const auto& f : folders) f->setDisplayName(ns::str(f->name()));
        double seconds = openAndCancelSheet(home);
        state.SetIterationTime(seconds);
        samples.push_back(seconds);
    }
    state.SetComplexityN(state.range(0));
    reportMedian(state, samples);
}
BENCHMARK(folderSheetFirstOpen)
    ->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);

// One choice of a folder in the sheet until its durable save (bench::timeMovesBetweenFolders),
// on a home screen that has saved its layout once since it was shown: each save writes again
// what the last one wrote of the pages that have not changed, and the first writes them all.
void moveIntoFolderAndSave(benchmark::State& state) {
    device();
    showLayout(layoutWith(static_cast<size_t>(state.range(0))));
    if (!springboard::HomeScreen::instance()->saveLayout()) state.SkipWithError("the layout could not be saved");
    std::vector<double> samples = bench::timeMovesBetweenFolders(state, "Target A", "Target B");
    state.SetComplexityN(state.range(0));
    reportMedian(state, samples);
}
BENCHMARK(moveIntoFolderAndSave)
    ->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);

// The home screen reads IconState.plist as at boot: 8,000 folders on 15 pages of 534 icons
// each, which the load spills onto pages of 24.
void bootOverfullLayout(benchmark::State& state) {
    auto& d = device();
    const size_t folders = static_cast<size_t>(state.range(0));
    d.root.writePropertyList(springboard::IconStateFile::devicePath, layoutWith(folders, 15));
    auto& home = *springboard::HomeScreen::instance();
    std::vector<double> samples;
    for (auto _ : state) {
        auto begin = Clock::now();
        home.reloadLayout();
        double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        state.SetIterationTime(seconds);
        samples.push_back(seconds);
    }
    // The default layout stands in for a file that could not be used: then nothing was measured.
    if (home.root().folders().size() != folders) state.SkipWithError(("layout not loaded: " + home.layoutProblem()).c_str());
    reportMedian(state, samples);
}
BENCHMARK(bootOverfullLayout)->Arg(8000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Of that, the file alone: IconState.plist read and parsed into its objects, as a boot begins
// (what a boot of the whole device is held against).
void readLayoutFile(benchmark::State& state) {
    auto& d = device();
    d.root.writePropertyList(springboard::IconStateFile::devicePath, layoutWith(static_cast<size_t>(state.range(0)), 15));
    std::vector<double> samples;
    for (auto _ : state) {
        auto begin = Clock::now();
        springboard::IconStateFile::Contents file = springboard::IconStateFile::read();
        double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        if (file.status != springboard::IconStateFile::Status::Read) state.SkipWithError("the layout file was not read");
        benchmark::DoNotOptimize(file.plist);
        state.SetIterationTime(seconds);
        samples.push_back(seconds);
    }
    reportMedian(state, samples);
}
BENCHMARK(readLayoutFile)->Arg(8000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Another process (the Settings app) has written the library's domain, which also holds an
// array of that many strings: the home screen's main thread re-reads the domain, as its watcher
// does on the change, and a long-press on Maps follows.
void longPressAfterLargeDomainChanged(benchmark::State& state) {
    auto& d = device();
    showLayout(layoutWith(30));
    std::vector<Id> keyboards;
    for (int64_t i = 0; i < state.range(0); ++i) keyboards.push_back(ns::str("en_US@hw=" + std::to_string(i % 1000)));
    d.root.writePropertyList(corbelleDomain, ns::dictionary({{"enabled", ns::boolean(true)},
                                                             {"recentKeyboards", ns::array(std::move(keyboards))}}));
    cfprefs::AppDomain* domain = cfprefs::AppDomain::forAppId("com.velmaro.corbelle");
    auto& home = *springboard::HomeScreen::instance();
    std::vector<double> samples;
    for (auto _ : state) {
        auto begin = Clock::now();
        domain->reload();
        benchmark::DoNotOptimize(home.longPress("com.apple.Maps"));
        double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        state.SetIterationTime(seconds);
        samples.push_back(seconds);
    }
    home.dismissMenu();
    if (!objc::cast<ns::Array>(domain->value("recentKeyboards"))) state.SkipWithError("the domain was not read");
    d.root.writePropertyList(corbelleDomain, ns::dictionary({{"enabled", ns::boolean(true)}}));
    domain->reload();
    state.SetComplexityN(state.range(0));
    reportMedian(state, samples);
}
BENCHMARK(longPressAfterLargeDomainChanged)
    ->Arg(1000)->Arg(10000)->Arg(100000)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
