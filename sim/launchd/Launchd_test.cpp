/*
 * Checks the pure parts of supervision without starting a process: how a wait status is classed,
 * how the restart pause grows and resets, and what a crash report draws from a log. Wait statuses
 * are built with W_EXITCODE, and the clock is replaced by durations passed in.
 */
#include "sim/device/CrashReport.h"
#include "Launchd.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <csignal>

namespace {

using sim::CrashReport;
using sim::Launchd;
using Ending = Launchd::Ending;
using namespace std::chrono_literals;

TEST(Launchd, TellsRequestedEndingsFromCrashesAndFailures) {
    struct Case {
        const char* what;
        int status;
        Ending ending;
    };
    // W_EXITCODE takes the exit status first and the signal second, so (2, 0) is an exit with 2
    // and (0, SIGTERM) a death by signal.
    const Case cases[] = {
        {"a clean exit (after SIGTERM)", W_EXITCODE(0, 0), Ending::requested},
        {"SIGTERM", W_EXITCODE(0, SIGTERM), Ending::requested},
        {"SIGKILL", W_EXITCODE(0, SIGKILL), Ending::requested},
        {"SIGHUP", W_EXITCODE(0, SIGHUP), Ending::requested},
        {"SIGSEGV", W_EXITCODE(0, SIGSEGV), Ending::crash},
        {"SIGBUS", W_EXITCODE(0, SIGBUS), Ending::crash},
        {"SIGILL", W_EXITCODE(0, SIGILL), Ending::crash},
        {"SIGABRT (an uncaught exception)", W_EXITCODE(0, SIGABRT), Ending::crash},
        {"an exit status", W_EXITCODE(2, 0), Ending::failure},
        {"another signal", W_EXITCODE(0, SIGUSR1), Ending::failure},
    };
    for (const Case& c : cases) EXPECT_EQ(Launchd::endingOf(c.status), c.ending) << c.what;
}

TEST(Launchd, BacksOffOnlyFromQuickCrashesAndFailures) {
    // One counter runs through the whole test, so the order of the steps matters.
    int quick = 0;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Launchd::restartDelay(Ending::requested, 50ms, &quick), 0ms) << "respring " << i;
        EXPECT_EQ(quick, 0);
    }
    const std::chrono::milliseconds growing[] = {100ms, 200ms, 400ms, 800ms};
    for (auto expected : growing) EXPECT_EQ(Launchd::restartDelay(Ending::crash, 50ms, &quick), expected);
    // The count stands at 4 here and must stay there.
    EXPECT_EQ(Launchd::restartDelay(Ending::requested, 50ms, &quick), 0ms) << "a respring between crashes";
    // The fifth quick ending gives 100 << 4 = 1600 ms, which shows that crashes and failures share
    // one count.
    EXPECT_EQ(Launchd::restartDelay(Ending::failure, 50ms, &quick), 1600ms) << "still counted";
    // One millisecond past the limit is a long life: the count returns to zero and so does the
    // pause.
    EXPECT_EQ(Launchd::restartDelay(Ending::crash, Launchd::quickExit + 1ms, &quick), 0ms) << "a long life starts afresh";
    EXPECT_EQ(quick, 0);
}

TEST(CrashReport, NamesTheSignalOrTheUncaughtException) {
    // Two exceptions are logged, so the test can tell the last from the first; the second reason
    // holds quotes and brackets that a simple match would cut short.
    const std::string log =
        "2024-05-04 12:00:00.000 SpringBoard[7]: ready\n"
        "2024-05-04 12:00:01.000 SpringBoard[7]: *** Terminating app due to uncaught exception 'NSGenericException', "
        "reason: 'first'\n"
        "2024-05-04 12:00:02.000 SpringBoard[7]: *** Terminating app due to uncaught exception 'NSRangeException', "
        "reason: '*** -[__NSArrayM objectAtIndex:]: index 5 beyond bounds [0 .. 2] for 'list''\n"
        "2024-05-04 12:00:02.001 SpringBoard[7]: crashed: SIGABRT (Aborted)\n";
    struct Case {
        const char* what;
        int signal;
        std::string log;
        // A null here expects a report without an exception, whose reason is then the signal's
        // description.
        nlohmann::json exception;
        std::string reason;
    };
    const Case cases[] = {
        {"the last uncaught exception, quotes in its reason kept", SIGABRT, log, "NSRangeException",
         "*** -[__NSArrayM objectAtIndex:]: index 5 beyond bounds [0 .. 2] for 'list'"},
        {"abort without an exception", SIGABRT, "2024-05-04 12:00:00.000 SpringBoard[7]: ready\n", nullptr, "Aborted"},
        {"a segmentation fault: an older exception line is no part of it", SIGSEGV, log, nullptr, "Segmentation fault"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const nlohmann::json j = CrashReport::of("SpringBoard", 7, c.signal, c.log).toJson();
        EXPECT_EQ(j["process"], "SpringBoard");
        EXPECT_EQ(j["pid"], 7);
        EXPECT_EQ(j["signal"], CrashReport::signalName(c.signal));
        EXPECT_EQ(j["exception"], c.exception);
        EXPECT_EQ(j["reason"], c.reason);
        EXPECT_EQ(j["time"].get<std::string>().size(), 20u) << j["time"];
    }
    EXPECT_EQ(CrashReport::signalName(SIGSEGV), "SIGSEGV");
}

} // namespace
