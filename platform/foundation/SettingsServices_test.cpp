// The Darwin notify centre across processes, tasks started by device path, and the system log.
#include "Array.h"
#include "Log.h"
#include "NotifyCenter.h"
#include "ProcessInfo.h"
#include "RunLoop.h"
#include "String.h"
#include "Task.h"
#include "testing/TemporaryDeviceRoot.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace ns {
namespace {

// Gives each test a device root of its own, with the posting tool copied in, so launch paths and
// log files resolve inside it.
class DeviceRoot : public ::testing::Test {
protected:
    void SetUp() override {
        // Reaches the loop from the test's own thread before anything else here can, because
        // pumpUntil and drain may only be driven from the main thread.
        RunLoop::main();
        device = std::make_unique<test::TemporaryDeviceRoot>("settings-services");
        root = device->root();
        for (const char* d : {"/usr/bin", "/var/log", "/var/run"}) ASSERT_TRUE(device->makeDirectories(d));
        // Tests name the tool by its device path, /usr/bin/notifypost, so it has to exist under
        // the root.
        fs::copy_file(NOTIFY_POST_TOOL, root + "/usr/bin/notifypost");
        ::setenv("SIMDEVICE_ROOT", root.c_str(), 1); // what the started tool runs under
    }
    void TearDown() override {
        ::unsetenv("SIMDEVICE_ROOT");
        // The variable is cleared first, so it never names a root whose owner is already gone.
        device.reset();
    }
    // Builds the task through class look-up and message sends, so the registered selectors are
    // exercised and not just the C++ methods.
    Ref<Task> task(const std::string& path, std::vector<std::string> args) {
        Ref<Task> t = objc::cast<Task>(objc::send<Id>(objc::getClass("NSTask"), "new"));
        objc::send<void>(t, "setLaunchPath:", Id(str(path)));
        auto list = mutableArray();
        for (auto& a : args) list->add(str(a));
        objc::send<void>(t, "setArguments:", Id(list));
        return t;
    }
    // Drives the main loop in slices of 5 ms, because notifications are delivered there and would
    // not arrive if the thread merely slept. It gives up after ten seconds.
    bool pumpUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline) RunLoop::main().runFor(std::chrono::milliseconds(5));
        // Asked once more, so a condition that came true in the last slice still counts as
        // success.
        return done();
    }
    std::unique_ptr<test::TemporaryDeviceRoot> device;
    std::string root;
};

TEST_F(DeviceRoot, ATaskOfTheDevicePostsToThisProcessOnItsMainQueue) {
    // The observers capture these locals by reference, so both must be removed before the test
    // returns.
    std::vector<std::string> seen;
    bool onMain = true;
    auto& center = NotifyCenter::darwin();
    uint64_t token = center.addObserver("com.example.changed", [&](const std::string& n) {
        seen.push_back(n);
        onMain = onMain && RunLoop::main().isMainThread();
    });
    // This observer writes to the same list, and the tool is given its name as well. Since the
    // list is compared whole below, a delivery to it before that check would show up as an extra
    // entry.
    uint64_t other = center.addObserver("com.example.other", [&](const std::string& n) { seen.push_back(n); });
    center.removeObserver(other);

    Ref<Task> t = task("/usr/bin/notifypost", {"com.example.other", "com.example.changed"});
    t->launch();
    EXPECT_THROW(t->launch(), objc::Exception) << "a task starts once";
    ASSERT_TRUE(pumpUntil([&] { return !seen.empty(); })) << "the post never arrived";
    EXPECT_EQ(seen, std::vector<std::string>{"com.example.changed"}) << "a removed observer hears nothing";
    EXPECT_TRUE(onMain);

    t->waitUntilExit();
    EXPECT_EQ(t->terminationStatus(), 0);
    EXPECT_FALSE(t->isRunning());
    int status;
    // With WNOHANG, 0 would mean the child still runs and its pid that it was waiting to be
    // reaped; -1 means waitUntilExit has already collected it.
    EXPECT_EQ(::waitpid(static_cast<pid_t>(t->processIdentifier()), &status, WNOHANG), -1) << "already reaped";
    center.removeObserver(token);
}

TEST_F(DeviceRoot, APostNobodyObservesReachesNobody) {
    Ref<Task> t = task("/usr/bin/notifypost", {"com.example.nobody"});
    t->launch();
    t->waitUntilExit();
    // The tool exits with 3 here, against 0 in the test above, where one of its names had an
    // observer.
    EXPECT_EQ(t->terminationStatus(), 3);
    EXPECT_FALSE(NotifyCenter::darwin().post(""));
    // One character over the limit is refused, as the empty name is; post reports both by
    // returning false, without raising.
    EXPECT_FALSE(NotifyCenter::darwin().post(std::string(NotifyCenter::maxNameLength + 1, 'x')));
}

TEST_F(DeviceRoot, LaunchesThatCannotHappenRaiseAndStartNothing) {
    struct Case {
        const char* why;
        // Path and arguments are held as Id, so a case can pass none or an object of the wrong
        // class, as a message sender could.
        Id path;
        Id arguments;
    } cases[] = {
        {"no launch path", nullptr, nullptr},
        {"relative", str("usr/bin/notifypost"), nullptr},
        {"climbs out of the root", str("/usr/../../bin/sh"), nullptr},
        {"missing", str("/usr/bin/killall"), nullptr},
        {"a directory", str("/usr/bin"), nullptr},
        {"an argument that is no string", str("/usr/bin/notifypost"), array({Id(array())})},
        {"arguments that are no list", str("/usr/bin/notifypost"), str("x")},
    };
    // A fresh task for each case keeps a rejected path or argument list from affecting the next
    // one. "/usr/../../bin/sh" shows the climb: the first ".." is back at the root and the second
    // would leave it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Ref<Task> t = objc::make<Task>();
        t->setLaunchPath(c.path);
        t->setArguments(c.arguments);
        try {
            objc::send<void>(t, "launch");
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "launched";
        } catch (const objc::Exception& e) {
            EXPECT_EQ(e.name(), objc::NSInvalidArgumentException);
            EXPECT_FALSE(e.reason().empty());
        }
        // Checked after the exception: a failed launch must leave no process identifier and not
        // count as running.
        EXPECT_EQ(t->processIdentifier(), 0);
        EXPECT_FALSE(t->isRunning());
    }
}

TEST_F(DeviceRoot, LogLinesGoToTheProcesssLogFileOnTheDevice) {
    NSLog("defaultValue %d for specifier %@", int64_t(1), Id(str("Enabled")));
    NSLog("enableDisableCellIfNeededForKey %@ value %@", Id(), Id());
    // The file is named after the process, without its pid, and is read back right after the two
    // calls, so the lines must have reached it by then.
    std::ifstream in(root + "/var/log/" + ProcessInfo::processInfo()->processName() + ".log");
    std::stringstream text;
    text << in.rdbuf();
    // Date, time with milliseconds, process name and pid in brackets; the only capture group is
    // the message after the colon.
    const std::regex line(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} [^\[]+\[\d+\]: (.*))");
    std::vector<std::string> messages;
    std::string l;
    while (std::getline(text, l)) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(l, m, line)) << l;
        messages.push_back(m[1]);
    }
    // The exact comparison works because the root is new for this test, so no other lines are in
    // the file. Empty Ids print as (null).
    EXPECT_EQ(messages, (std::vector<std::string>{"defaultValue 1 for specifier Enabled",
                                                  "enableDisableCellIfNeededForKey (null) value (null)"}));
}

TEST_F(DeviceRoot, AnUncaughtExceptionsLastWordsAreInTheProcesssLog) {
    EXPECT_EXIT(
        {
            RunLoop::main().async([] { objc::Exception::raise(objc::NSGenericException, "nobody caught me"); });
            RunLoop::main().drain();
        },
        testing::KilledBySignal(SIGABRT), "");
    // The exception ends the child process, and the parent reads what it left in the file of the
    // same process name.
    std::ifstream in(root + "/var/log/" + ProcessInfo::processInfo()->processName() + ".log");
    std::stringstream text;
    text << in.rdbuf();
    // Searched as a substring, since the time stamp and pid before it and the stack entries after
    // it vary. The text spans several lines, so it is matched against the whole file.
    EXPECT_NE(text.str().find("]: *** Terminating app due to uncaught exception 'NSGenericException', reason: "
                              "'nobody caught me'\n*** First throw call stack:\n("),
              std::string::npos)
        << text.str();
}

// Covers the mismatches as well as the plain conversions: a missing argument or one of the wrong
// kind prints (null), while an unknown conversion or a lone % at the end stays as written.
TEST(Log, FormatTakesThePlatformsConversionsAndNeverReadsPastItsArguments) {
    struct Case {
        const char* format;
        std::vector<Log::Argument> args;
        const char* out;
    } cases[] = {
        {"%@ and %@", {Id(str("a")), Id()}, "a and (null)"},
        {"%d %ld %lld %u %zu", {int64_t(-1), int64_t(2), int64_t(3), uint64_t(4), uint64_t(5)}, "-1 2 3 4 5"},
        {"%s=%g", {std::string("x"), 0.5}, "x=0.5"},
        {"100%% %@", {}, "100% (null)"},
        {"%d", {Id(str("not a number"))}, "(null)"},
        {"tail %", {}, "tail %"},
        {"%x stays", {int64_t(1)}, "%x stays"},
    };
    for (const auto& c : cases) EXPECT_EQ(Log::format(c.format, c.args), c.out) << c.format;
}

} // namespace
} // namespace ns
