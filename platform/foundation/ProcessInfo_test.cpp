/*
 * Checks that runtime messages and direct C++ calls reach the same shared object and agree on its
 * facts.
 */
#include "foundation/ProcessInfo.h"
#include "foundation/String.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace ns;

TEST(ProcessInfo, NamesTheExecutableAndIsSharedThroughTheRuntime) {
    Id info = objc::send<Id>(objc::getClass("NSProcessInfo"), "processInfo");
    ASSERT_TRUE(info);
    EXPECT_EQ(info, objc::send<Id>(objc::getClass("NSProcessInfo"), "processInfo"));
    EXPECT_TRUE(equals(objc::send<Id>(info, "processName"), "foundation_test"));
    EXPECT_EQ(ProcessInfo::executableName(), "foundation_test");
    EXPECT_EQ(objc::send<int64_t>(info, "processIdentifier"), ::getpid());

    objc::send<void>(info, "setProcessName:", str("SpringBoard"));
    EXPECT_EQ(ProcessInfo::processInfo()->processName(), "SpringBoard");
    // The shared object outlives this test, so the executable's name is put back for whatever runs
    // later in the process.
    ProcessInfo::processInfo()->setProcessName(ProcessInfo::executableName());
}
