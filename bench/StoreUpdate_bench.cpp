// Whole-process latency of a cross-process preference change: another process sets a key and
// synchronises; this process's bound field changes on its main run loop. Each iteration's time
// runs from just before the writer's synchronize() to the moment the field here holds the new
// value, both on the machine's steady clock. The median over all iterations is the counter
// median_ms. (Timing from synchronize's return would be negative: the reader already sees the
// renamed file while the writer is still flushing the directory to disk.)
#include "cfprefs/testing/WriterProcess.h"
#include "foundation/RunLoop.h"
#include "foundation/String.h"
#include "foundation/testing/TemporaryDeviceRoot.h"
#include "settingskit/Store.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>
#include <vector>

namespace {

using namespace std::chrono_literals;

int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double medianMs(std::vector<int64_t> ns) {
    if (ns.empty()) return 0;
    std::sort(ns.begin(), ns.end());
    return static_cast<double>(ns[ns.size() / 2]) / 1e6;
}

void BM_StoreUpdateAcrossProcesses(benchmark::State& state) {
    // A device root of its own for the benchmark's run, removed on every path; the other
    // benchmarks of this binary see the environment's root again.
    std::optional<ns::test::TemporaryDeviceRoot> root;
    try {
        root.emplace("settingskit-bench");
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    auto store = settingskit::Store::preferencesForIdentifier("com.velmaro.corbelle");
    objc::Id title;
    store->registerObject(&title, "corbelleLocalizedTitle", ns::str("Corbelle"));
    struct Unbind {
        settingskit::Store* s;
        ~Unbind() { s->unbindAll(); } // `title` ends with this function; the store does not
    } unbind{store.get()};

    cfprefs::testing::WriterProcess writer(CFPREFS_WRITER, root->root(), {"com.velmaro.corbelle", "--serve"}, true);
    if (!writer.started()) {
        state.SkipWithError("cannot start the writer");
        return;
    }
    std::vector<int64_t> fromStart;
    int64_t i = 0;
    for (auto _ : state) {
        std::string expected = "title" + std::to_string(i++);
        writer.send("corbelleLocalizedTitle=s:" + expected);
        bool arrived = ns::RunLoop::main().runUntil([&] { return ns::equals(title, expected); }, 2000ms);
        int64_t seen = nowNs();
        long long before = 0, after = 0;
        if (!arrived || std::sscanf(writer.receiveLine().c_str(), "%lld %lld", &before, &after) != 2) {
            state.SkipWithError("the change did not arrive");
            break;
        }
        fromStart.push_back(seen - before);
        state.SetIterationTime(static_cast<double>(seen - before) / 1e9);
    }
    state.counters["median_ms"] = medianMs(fromStart);
    writer.closeInput();
    writer.wait();
}
BENCHMARK(BM_StoreUpdateAcrossProcesses)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

} // namespace
