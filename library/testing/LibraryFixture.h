#pragma once
// Test support for the library: a temporary device root, and scenarios that run in a fresh
// process of their own (the library's state is process-wide and made once, as in the host).
#include "foundation/testing/TemporaryDeviceRoot.h"
#include "objc/objc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace corbelle::testing {

// The process's device root, with the files the home screen reads; removed, and the root given
// back, on destruction.
class TempDevice {
public:
    explicit TempDevice(const std::string& systemVersion = "14.4.1");
    const std::string& root() const { return device_.root(); }
    std::string path(const std::string& devicePath) const { return device_.path(devicePath); }
    // Stores values in the library's preference domain before anything reads it.
    void storePreference(const std::string& key, objc::Id value);
    void installDebugClient();
    void installDebugServer();
    // The debug client's record of calls, one JSON line each.
    std::vector<std::string> debugClientCalls() const;

private:
    ns::test::TemporaryDeviceRoot device_{"corbelle-lib"};
};

// Pumps the main run loop until the condition holds or the timeout passes.
bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 2000);

// Failures reported from inside a fresh-process scenario.
int& scenarioFailures();

// Runs a scenario and ends the (child) process: exit code 0 when every check held.
[[noreturn]] inline void runScenario(const std::function<void()>& body) {
    body();
    std::fflush(stderr);
    std::_Exit(scenarioFailures() ? 1 : 0);
}

} // namespace corbelle::testing

// Checks inside a scenario: reported on standard error, which the parent shows on failure.
#define SCENARIO_CHECK(cond)                                                                               \
    do {                                                                                                   \
        if (!(cond)) {                                                                                     \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);                 \
            ++::corbelle::testing::scenarioFailures();                                                     \
        }                                                                                                  \
    } while (0)
#define SCENARIO_CHECK_EQ(a, b)                                                                            \
    do {                                                                                                   \
        auto va_ = (a);                                                                                    \
        auto vb_ = (b);                                                                                    \
        if (!(va_ == vb_)) {                                                                               \
            std::fprintf(stderr, "%s:%d: check failed: %s == %s\n  got: %s\n  want: %s\n", __FILE__, __LINE__, \
                         #a, #b, ::testing::PrintToString(va_).c_str(), ::testing::PrintToString(vb_).c_str()); \
            ++::corbelle::testing::scenarioFailures();                                                     \
        }                                                                                                  \
    } while (0)

// Runs the body in a fresh child process; the test fails when any check inside it failed.
#define IN_FRESH_PROCESS(...)                                                                              \
    do {                                                                                                   \
        auto scenario_ = [&]() { __VA_ARGS__; };                                                           \
        EXPECT_EXIT(::corbelle::testing::runScenario(scenario_), ::testing::ExitedWithCode(0), "");          \
    } while (0)
