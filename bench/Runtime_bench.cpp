// The runtime's message send and method replacement, side by side with a C++ virtual call and
// with the GNU Objective-C runtime on the same machine.
#include "GnuRuntime.h"
#include "VirtualTarget.h"

#include "loader/MethodHook.h"
#include "objc/objc.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace objc;

namespace {

class Answer : public Object {
public:
    int64_t value() const { return 42; }
};
class FreshLeaf : public Answer {};

int64_t ownValue(Object*, Sel) { return 41; }
int64_t replacementValue(Object*, Sel) { return 43; }

constexpr size_t registeredClasses = 3000;
// Each timed run of a replacement benchmark installs this many replacements, each on a class
// that was never replaced before; five repetitions of both kinds come out of the first 3,000.
constexpr int64_t replacementsPerRun = 250;

void registerAnswer() {
    static bool done = [] {
        define<Answer>("BenchAnswer", "NSObject").method<&Answer::value>("value");
        return true;
    }();
    (void)done;
}

// Fresh classes, registered ahead of the timed loop. Own: each class has its own -value.
// Inherited: each inherits -value from BenchAnswer. Each has been sent -value once, so its
// method cache is warm, as a class in use has.
class ClassPool {
public:
    explicit ClassPool(bool own) : own_(own) {}
    // Hands out the next `count` never-replaced classes, registering more when needed.
    std::vector<Class*> take(size_t count) {
        while (free_.size() < count) add();
        std::vector<Class*> out(free_.end() - static_cast<ptrdiff_t>(count), free_.end());
        free_.resize(free_.size() - count);
        return out;
    }
    void add() {
        registerAnswer();
        std::string name = std::string(own_ ? "BenchOwn" : "BenchInherited") + std::to_string(serial_++);
        ClassBuilder b = define<FreshLeaf>(name, "BenchAnswer");
        if (own_) b.method("value", &ownValue);
        Id instance = b.cls()->createInstance();
        benchmark::DoNotOptimize(send<int64_t>(instance, "value"));
        free_.push_back(b.cls());
    }

private:
    bool own_;
    size_t serial_ = 0;
    std::vector<Class*> free_;
};

ClassPool& pool(bool own) {
    static ClassPool ownPool(true), inheritedPool(false);
    // Fill the class table to 3,000 with the pools' own classes, half each.
    static bool filled = [] {
        while (Runtime::classCount() < registeredClasses) {
            ownPool.add();
            if (Runtime::classCount() < registeredClasses) inheritedPool.add();
        }
        return true;
    }();
    (void)filled;
    return own ? ownPool : inheritedPool;
}

void BM_VirtualCall(benchmark::State& state) {
    auto target = bench::VirtualTarget::make();
    const bench::VirtualTarget* p = target.get();
    for (auto _ : state) {
        benchmark::DoNotOptimize(p); // the compiler may not assume the dynamic type
        benchmark::DoNotOptimize(p->value());
    }
}
BENCHMARK(BM_VirtualCall);

void BM_Send(benchmark::State& state) {
    registerAnswer();
    Id obj = make<Answer>();
    Object* receiver = obj.get();
    Sel s = sel("value");
    for (auto _ : state) {
        benchmark::DoNotOptimize(receiver);
        benchmark::DoNotOptimize(send<int64_t>(receiver, s));
    }
}
BENCHMARK(BM_Send);

void BM_GnuSend(benchmark::State& state) {
    void* receiver = gnuValueObject();
    void* s = gnuValueSelector();
    for (auto _ : state) {
        benchmark::DoNotOptimize(receiver);
        GnuValueImp imp = objc_msg_lookup(receiver, s);
        benchmark::DoNotOptimize(imp(receiver, s));
    }
}
BENCHMARK(BM_GnuSend);

template <bool Own> void BM_Replace(benchmark::State& state) {
    std::vector<Class*> classes = pool(Own).take(static_cast<size_t>(state.max_iterations));
    size_t i = 0;
    int64_t (*previous)(Object*, Sel) = nullptr;
    for (auto _ : state) {
        loader::hookMessage(classes[i++], "value", &replacementValue, &previous);
        benchmark::DoNotOptimize(previous);
    }
    state.counters["classes"] = static_cast<double>(Runtime::classCount());
}
BENCHMARK(BM_Replace<true>)->Name("BM_ReplaceOwn")->Iterations(replacementsPerRun);
BENCHMARK(BM_Replace<false>)->Name("BM_ReplaceInherited")->Iterations(replacementsPerRun);

// The same pools in GNU's runtime: fresh classes whose dispatch tables are installed, taken from
// a class table of 3,000, half of them each kind (more are made only when a run needs them).
class GnuPool {
public:
    explicit GnuPool(bool own) : own_(own) {}
    void add(size_t count) {
        std::vector<void*> fresh(count);
        gnuMakeClasses(static_cast<int>(count), own_ ? 1 : 0, fresh.data());
        free_.insert(free_.end(), fresh.begin(), fresh.end());
    }
    std::vector<void*> take(size_t count) {
        if (free_.size() < count) add(count - free_.size());
        std::vector<void*> out(free_.end() - static_cast<ptrdiff_t>(count), free_.end());
        free_.resize(free_.size() - count);
        return out;
    }

private:
    bool own_;
    std::vector<void*> free_;
};

GnuPool& gnuPool(bool own) {
    static GnuPool ownPool(true), inheritedPool(false);
    static bool filled = [] {
        int missing = static_cast<int>(registeredClasses) - gnuClassCount();
        if (missing > 0) {
            ownPool.add(static_cast<size_t>(missing / 2));
            inheritedPool.add(static_cast<size_t>(missing - missing / 2));
        }
        return true;
    }();
    (void)filled;
    return own ? ownPool : inheritedPool;
}

template <bool Own> void BM_GnuReplace(benchmark::State& state) {
    std::vector<void*> classes = gnuPool(Own).take(static_cast<size_t>(state.max_iterations));
    size_t i = 0;
    for (auto _ : state) gnuReplaceValue(classes[i++]);
    state.counters["classes"] = static_cast<double>(gnuClassCount());
}
BENCHMARK(BM_GnuReplace<true>)->Name("BM_GnuReplaceOwn")->Iterations(replacementsPerRun);
BENCHMARK(BM_GnuReplace<false>)->Name("BM_GnuReplaceInherited")->Iterations(replacementsPerRun);

} // namespace

BENCHMARK_MAIN();
