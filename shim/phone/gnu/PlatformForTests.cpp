// What the phone provides beside the Objective-C runtime, for the shim's tests on GNU's runtime:
// the loader's MSHookMessageEx (on GNU's class_replaceMethod), libdispatch's once and main queue
// (the queue runs when a test drains it) and the notify centre (posts are recorded).
#include "PlatformForTests.h"

#include "common/OncePredicate.h"

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

extern "C" {
void* class_getInstanceMethod(rt::Class cls, rt::Sel s);
rt::Imp method_getImplementation(void* method);
const char* method_getTypeEncoding(void* method);
rt::Imp class_replaceMethod(rt::Class cls, rt::Sel s, rt::Imp imp, const char* types);
rt::abi::Bool class_addMethod(rt::Class cls, rt::Sel s, rt::Imp imp, const char* types);
void** class_copyMethodList(rt::Class cls, unsigned* count);
rt::Sel method_getName(void* method);
const char* sel_getName(rt::Sel s);
void free(void*);
}

namespace {
struct Queued {
    std::chrono::steady_clock::time_point due;
    void* context;
    void (*fn)(void*);
};
std::mutex mutex;
std::vector<Queued> mainQueue;
std::vector<std::string> posts;

// GNU's selectors are typed, so they are compared by name.
bool ownsMethod(rt::Class cls, rt::Sel s) {
    unsigned count = 0;
    void** methods = class_copyMethodList(cls, &count);
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i)
        found = std::strcmp(sel_getName(method_getName(methods[i])), sel_getName(s)) == 0;
    free(methods);
    return found;
}
} // namespace

// dispatch_main_q's address is what the shim passes; its contents are never read.
struct dispatch_queue_s {
    int unused;
};
extern "C" dispatch_queue_s _dispatch_main_q{0};

extern "C" void MSHookMessageEx(rt::Class cls, rt::Sel s, rt::Imp replacement, rt::Imp* previous) {
    void* method = class_getInstanceMethod(cls, s);
    if (!method) return;
    rt::Imp before = method_getImplementation(method);
    // An inherited method is added to the class itself, leaving the superclass as it is (GNU's
    // class_replaceMethod would change the inherited method in place).
    if (ownsMethod(cls, s)) class_replaceMethod(cls, s, replacement, method_getTypeEncoding(method));
    else class_addMethod(cls, s, replacement, method_getTypeEncoding(method));
    if (previous) *previous = before;
}

extern "C" void dispatch_once_f(intptr_t* predicate, void* context, void (*fn)(void*)) {
    rt::common::runOnce(predicate, fn, context);
}

extern "C" uint64_t dispatch_time(uint64_t, int64_t delta) {
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count() + delta);
}

extern "C" void dispatch_after_f(uint64_t when, dispatch_queue_s*, void* context, void (*fn)(void*)) {
    std::lock_guard lock(mutex);
    mainQueue.push_back({std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(when)), context, fn});
}

extern "C" void dispatch_async_f(dispatch_queue_s* queue, void* context, void (*fn)(void*)) {
    dispatch_after_f(dispatch_time(0, 0), queue, context, fn);
}

extern "C" uint32_t notify_post(const char* name) {
    std::lock_guard lock(mutex);
    posts.emplace_back(name);
    return 0;
}

namespace phonetest {

size_t drainMainQueue(std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    size_t ran = 0;
    for (;;) {
        std::vector<Queued> due;
        {
            std::lock_guard lock(mutex);
            if (mainQueue.empty()) return ran;
            const auto now = std::chrono::steady_clock::now();
            for (auto it = mainQueue.begin(); it != mainQueue.end();) {
                if (it->due <= now) {
                    due.push_back(*it);
                    it = mainQueue.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (const Queued& q : due) {
            rt::AutoreleasePool pool; // as the main run loop runs each item
            q.fn(q.context);
            ++ran;
        }
        if (std::chrono::steady_clock::now() > end) return ran;
        if (due.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::vector<std::string> notificationsPosted() {
    std::lock_guard lock(mutex);
    return posts;
}

} // namespace phonetest
