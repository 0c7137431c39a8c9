/*
 * Checks how log lines are split into fields and which process names are accepted, without needing
 * a device or a log file.
 */
#include "DeviceLog.h"

#include <gtest/gtest.h>

namespace sim {
namespace {

using nlohmann::json;

// The log's process is given as "backboardd", which no stamped line names. The expected process
// therefore shows where the name came from: the line itself when it parses, the argument when it
// does not. The launchd case has a second "]: " in its message and must be split at the first. The
// pid of 99999999999 has 11 digits, one over the limit, so that line stays whole.
TEST(DeviceLog, ReadsStampedLinesAndKeepsOthersWhole) {
    struct Case {
        const char* line;
        json expected;
    };
    const Case cases[] = {
        {"2024-05-01 12:00:00.123 SpringBoard[42]: serving",
         {{"time", "2024-05-01 12:00:00.123"}, {"process", "SpringBoard"}, {"pid", 42}, {"message", "serving"}}},
        {"2024-05-01 12:00:00.123 launchd[7]: SpringBoard (pid 9) ended: a [b]: c",
         {{"time", "2024-05-01 12:00:00.123"}, {"process", "launchd"}, {"pid", 7}, {"message", "SpringBoard (pid 9) ended: a [b]: c"}}},
        // Not stamped, or stamped wrongly: the whole line is the message, of the log's process.
        {"==12==ERROR: AddressSanitizer: heap-use-after-free", {{"time", nullptr}, {"process", "backboardd"}, {"pid", nullptr},
                                                                 {"message", "==12==ERROR: AddressSanitizer: heap-use-after-free"}}},
        {"2024-05-01 12:00:00.123 SpringBoard[x]: y",
         {{"time", nullptr}, {"process", "backboardd"}, {"pid", nullptr}, {"message", "2024-05-01 12:00:00.123 SpringBoard[x]: y"}}},
        {"2024-05-01 12:00:00.123 SpringBoard[99999999999]: y",
         {{"time", nullptr}, {"process", "backboardd"}, {"pid", nullptr}, {"message", "2024-05-01 12:00:00.123 SpringBoard[99999999999]: y"}}},
        {"", {{"time", nullptr}, {"process", "backboardd"}, {"pid", nullptr}, {"message", ""}}},
    };
    for (const auto& c : cases) EXPECT_EQ(DeviceLog::parseLine("backboardd", c.line), c.expected) << c.line;
}

// Names must match exactly, including case, and the empty name and one with path parts are refused
// too.
TEST(DeviceLog, TakesOnlyTheDevicesOwnProcessNames) {
    for (const char* name : {"SpringBoard", "launchd", "Preferences"}) EXPECT_NO_THROW(DeviceLog::requireProcess(name)) << name;
    for (const char* name : {"", "../../etc/passwd", "springboard", "dpkg"})
        EXPECT_THROW(DeviceLog::requireProcess(name), std::runtime_error) << name;
}

} // namespace
} // namespace sim
