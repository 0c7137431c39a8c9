#include "NotifyWait.h"

#include "foundation/NotifyCenter.h"
#include "foundation/testing/TemporaryDeviceRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace sim {
namespace {

using namespace std::chrono_literals;
using Clock = NotifyWait::Clock;

// Any post on the device ends the wait long before its longest; the wait's socket leaves the
// notify directory with it, and posts after it find nothing stale.
TEST(NotifyWait, APostEndsTheWaitAndTheSocketGoesWithIt) {
    ns::test::TemporaryDeviceRoot root("notify-wait");
    ASSERT_TRUE(root.makeDirectories("/var/run"));
    const DeviceLayout layout(root.root());
    const std::filesystem::path dir = root.path("/var/run/notify");
    {
        NotifyWait wait(layout);
        ASSERT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
        // Posted before the wait begins: it must still end the wait.
        ASSERT_TRUE(ns::NotifyCenter::darwin().post("sim.process-ready.test"));
        const auto begin = Clock::now();
        wait.waitForPost(begin + 60s, 60s);
        EXPECT_LT(Clock::now() - begin, 30s) << "the post did not wake the wait";

        // Drained: a later wait with nothing posted lasts until its longest.
        std::thread poster([] {
            std::this_thread::sleep_for(50ms);
            ns::NotifyCenter::darwin().post("sim.process-ready.test");
        });
        const auto second = Clock::now();
        wait.waitForPost(second + 60s, 60s);
        EXPECT_GE(Clock::now() - second, 40ms) << "an old post woke the wait again";
        poster.join();
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

// Nothing posted: the wait ends at the deadline or its longest, whichever is first.
TEST(NotifyWait, QuietDeviceEndsAtTheDeadline) {
    ns::test::TemporaryDeviceRoot root("notify-wait");
    NotifyWait wait{DeviceLayout(root.root())};
    const auto begin = Clock::now();
    wait.waitForPost(begin + 30ms, 60s);
    EXPECT_GE(Clock::now() - begin, 30ms);
    wait.waitForPost(Clock::now() + 60s, 20ms);
    EXPECT_GE(Clock::now() - begin, 50ms);
}

} // namespace
} // namespace sim
