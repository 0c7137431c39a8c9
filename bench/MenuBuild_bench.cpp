// Building an app icon's shortcut items and its whole context menu, first as the host builds
// them on its own, then with the library started (its entry appended). The binary is named
// SpringBoard because the library acts only in that process; benchmarks run in registration
// order, so the library starts between the two halves.
#include "Startup.h"
#include "foundation/testing/TemporaryDeviceRoot.h"
#include "springboard/HomeScreen.h"

#include <benchmark/benchmark.h>

namespace {

struct Home {
    ns::test::TemporaryDeviceRoot root{"corbelle-menu-bench"};
    Home() {
        root.writeSystemVersion("14.4.1");
        auto& home = springboard::HomeScreen::start();
        view = home.makeIconView(home.findIcon("com.apple.Maps"), listView);
    }
    objc::Ref<springboard::IconListView> listView;
    objc::Ref<springboard::IconView> view;
};

Home& home() {
    static Home h;
    return h;
}

void startLibraryOnce() {
    static bool started = [] {
        corbelle::Startup::run();
        return corbelle::Startup::state().replacementsInstalled;
    }();
    if (!started) std::abort();
}

void shortcutItems(benchmark::State& state, bool withLibrary) {
    home();
    if (withLibrary) startLibraryOnce();
    objc::Sel s = objc::sel("applicationShortcutItems");
    for (auto _ : state) benchmark::DoNotOptimize(objc::send<objc::Id>(home().view, s));
}

void wholeMenu(benchmark::State& state, bool withLibrary) {
    home();
    if (withLibrary) startLibraryOnce();
    auto& screen = springboard::HomeScreen::start();
    for (auto _ : state) benchmark::DoNotOptimize(screen.longPress("com.apple.Maps"));
}

BENCHMARK_CAPTURE(shortcutItems, host_alone, false);
BENCHMARK_CAPTURE(wholeMenu, host_alone, false);
BENCHMARK_CAPTURE(shortcutItems, with_library, true);
BENCHMARK_CAPTURE(wholeMenu, with_library, true);

} // namespace

BENCHMARK_MAIN();
