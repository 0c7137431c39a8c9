// Writing a home-screen layout of 100 to 100,000 folders as a binary property list: our own
// encoder against libplist's plist_to_bin (from the same libplist tree), and the XML form.
#include "HomeScreenLayout.h"
#include "foundation/Array.h"
#include "foundation/BinaryPropertyListWriter.h"
#include "foundation/Dictionary.h"
#include "foundation/PropertyList.h"
#include "foundation/PropertyListConverter.h"
#include "foundation/String.h"

#include <benchmark/benchmark.h>

#include <plist/plist.h>

#include <string>
#include <vector>

namespace {

using objc::Id;

// IconState.plist's shape: pages of 24 folders of two apps each.
Id layout(size_t folders) {
    bench::HomeScreenLayout l;
    l.folders = folders;
    return l.plist();
}

void binaryFromObjects(benchmark::State& state) {
    Id value = layout(static_cast<size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(ns::PropertyList::serialize(value));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(binaryFromObjects)->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMillisecond)->Complexity();

void binaryFromNodes(benchmark::State& state) {
    auto node = ns::PropertyListConverter::toNode(layout(static_cast<size_t>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(ns::BinaryPropertyListWriter::write(static_cast<plist_t>(node->get())));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(binaryFromNodes)->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMillisecond)->Complexity();

// libplist 2.2's writer, for comparison (its growth is why the encoder above exists).
void libplistToBin(benchmark::State& state) {
    auto node = ns::PropertyListConverter::toNode(layout(static_cast<size_t>(state.range(0))));
    for (auto _ : state) {
        char* out = nullptr;
        uint32_t len = 0;
        plist_to_bin(static_cast<plist_t>(node->get()), &out, &len);
        benchmark::DoNotOptimize(out);
        plist_to_bin_free(out);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(libplistToBin)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMillisecond)->Complexity();

void xmlFromObjects(benchmark::State& state) {
    Id value = layout(static_cast<size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(ns::PropertyList::serialize(value, true));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(xmlFromObjects)->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

BENCHMARK_MAIN();
