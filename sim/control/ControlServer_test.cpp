#include "ControlServer.h"

#include "ControlClient.h"

#include "foundation/RunLoop.h"
#include "foundation/UnixAddress.h"
#include "objc/Exception.h"
#include "foundation/testing/TemporaryDeviceRoot.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace sim {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

class ControlServerTest : public ::testing::Test {
protected:
    void SetUp() override { path_ = dir_.path("/test.sock"); }

    // Runs fn on another thread while the main run loop serves; fails instead of hanging.
    void whileServing(const std::function<void()>& fn) {
        std::atomic<bool> finished{false};
        std::thread client([&] {
            fn();
            finished = true;
            ns::RunLoop::main().async([] {});
        });
        bool ok = ns::RunLoop::main().runUntil([&] { return finished.load(); }, 20s);
        client.join();
        ASSERT_TRUE(ok) << "the client did not finish";
    }

    ns::test::TemporaryDeviceRoot dir_{"control-test", ns::test::TemporaryDeviceRoot::ProcessRoot::Leave};
    std::string path_;
};

TEST_F(ControlServerTest, AnswersEachLineInOrderAndReportsErrors) {
    ControlServer server(path_);
    server.on("echo", [](const json& r) { return r.at("text"); });
    server.on("fail", [](const json&) -> json { throw std::runtime_error("it broke"); });
    server.start();
    struct stat st{};
    ASSERT_EQ(::stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u) << "only this user may drive the process";

    std::vector<json> replies;
    whileServing([&] {
        // Several requests on one connection, sent at once.
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ns::UnixAddress addr(path_);
        ASSERT_EQ(::connect(fd, addr.get(), addr.size()), 0);
        const std::string batch = "{\"command\":\"echo\",\"text\":\"one\"}\n"
                                  "not json\n"
                                  "{\"command\":\"nope\"}\n"
                                  "[1,2]\n"
                                  "{\"command\":\"fail\"}\n"
                                  "{\"command\":\"echo\",\"text\":\"two\"}\n";
        ASSERT_EQ(::send(fd, batch.data(), batch.size(), 0), static_cast<ssize_t>(batch.size()));
        ::shutdown(fd, SHUT_WR); // answers still come after the peer stopped sending
        std::string all;
        char buf[4096];
        ssize_t n;
        while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) all.append(buf, static_cast<size_t>(n));
        ::close(fd);
        size_t pos = 0, nl;
        while ((nl = all.find('\n', pos)) != std::string::npos) {
            replies.push_back(json::parse(all.substr(pos, nl - pos)));
            pos = nl + 1;
        }
    });
    ASSERT_EQ(replies.size(), 6u);
    EXPECT_EQ(replies[0], (json{{"ok", true}, {"result", "one"}}));
    EXPECT_EQ(replies[1]["ok"], false);
    EXPECT_EQ(replies[2], (json{{"ok", false}, {"error", "unknown command: nope"}}));
    EXPECT_EQ(replies[3]["ok"], false);
    EXPECT_EQ(replies[4], (json{{"ok", false}, {"error", "it broke"}}));
    EXPECT_EQ(replies[5], (json{{"ok", true}, {"result", "two"}}));
}

// What the process raises while it handles the input is no error reply: the process ends.
TEST_F(ControlServerTest, APlatformExceptionRaisedByACommandIsUncaught) {
    EXPECT_EXIT(
        {
            ControlServer server(path_);
            server.on("press", [](const json&) -> json {
                objc::Exception::raise(objc::NSGenericException, "raised by the press");
            });
            server.start();
            whileServing([&] { ControlClient::call(path_, json{{"command", "press"}}, 5s); });
        },
        testing::KilledBySignal(SIGABRT),
        "\\*\\*\\* Terminating app due to uncaught exception 'NSGenericException', reason: 'raised by the press'");
}

TEST_F(ControlServerTest, RepliesOnlyAfterTheTasksTheCommandMadeDue) {
    ControlServer server(path_);
    std::atomic<int> chain{0};
    server.on("work", [&](const json&) {
        // A chain of main-queue tasks, each queued by the one before, and a task due much later.
        ns::dispatchAsyncMain([&] {
            chain = 1;
            ns::dispatchAsyncMain([&] {
                chain = 2;
                ns::dispatchAsyncMain([&] { chain = 3; });
            });
        });
        ns::RunLoop::main().after(1h, [] {});
        return json("queued");
    });
    server.start();
    int seenAtReply = -1;
    json result;
    whileServing([&] {
        result = ControlClient::call(path_, {{"command", "work"}}, 10s);
        seenAtReply = chain.load();
    });
    EXPECT_EQ(result, "queued");
    EXPECT_EQ(seenAtReply, 3) << "the reply went before every due task had run";
}

TEST_F(ControlServerTest, DropsARequestLargerThanTheLimit) {
    ControlServer server(path_);
    server.on("echo", [](const json& r) { return r; });
    server.start();
    std::string answer;
    whileServing([&] {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ns::UnixAddress addr(path_);
        ASSERT_EQ(::connect(fd, addr.get(), addr.size()), 0);
        std::string huge(ControlServer::maxRequestSize + 1, 'x');
        size_t sent = 0;
        while (sent < huge.size()) {
            ssize_t n = ::send(fd, huge.data() + sent, huge.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break; // the server may close before taking it all
            sent += static_cast<size_t>(n);
        }
        char buf[4096];
        ssize_t n;
        while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) answer.append(buf, static_cast<size_t>(n));
        ::close(fd);
    });
    EXPECT_NE(answer.find("request too large"), std::string::npos) << answer;
    // Still serving others.
    whileServing([&] { EXPECT_NO_THROW(ControlClient::call(path_, {{"command", "echo"}}, 10s)); });
}

TEST_F(ControlServerTest, ClientReturnsTheResultOrOneErrorThatTellsRefusalFromSilence) {
    // The result or the error as text: "!" and the reason, "?" when nothing answered.
    auto outcome = [&](const json& request) {
        try {
            return ControlClient::call(path_, request, 10s);
        } catch (const ControlError& e) {
            return json((e.unavailable() ? "?" : "!") + std::string(e.what()));
        }
    };
    EXPECT_FALSE(ControlClient::reachable(path_));
    EXPECT_EQ(outcome({{"command", "ping"}}).get<std::string>().substr(0, 1), "?");

    ControlServer server(path_);
    server.on("echo", [](const json& r) { return r.at("text"); });
    server.start();
    std::vector<json> outcomes;
    whileServing([&] {
        for (const json& request : {json{{"command", "echo"}, {"text", "one"}}, json{{"command", "nope"}}})
            outcomes.push_back(outcome(request));
    });
    EXPECT_EQ(outcomes, (std::vector<json>{"one", "!unknown command: nope"}));
}

TEST_F(ControlServerTest, ATextResultIsSplicedInAndReturnedUnread) {
    ControlServer server(path_);
    server.onText("list", [](const json&) { return std::string(R"([{"title":"a \"b\""},7])"); });
    server.onText("fail", [](const json&) -> std::string { throw std::runtime_error("it broke"); });
    server.on("echo", [](const json& r) { return r.at("text"); });
    server.start();
    std::string text, echoed, error;
    json parsed;
    whileServing([&] {
        text = ControlClient::callText(path_, {{"command", "list"}}, 10s);
        parsed = ControlClient::call(path_, {{"command", "list"}}, 10s);
        echoed = ControlClient::callText(path_, {{"command", "echo"}, {"text", "x\ny"}}, 10s);
        try {
            ControlClient::callText(path_, {{"command", "fail"}}, 10s);
        } catch (const ControlError& e) {
            error = e.what();
        }
    });
    EXPECT_EQ(text, R"([{"title":"a \"b\""},7])");
    EXPECT_EQ(parsed, json::parse(text)) << "the same reply reads as a document too";
    EXPECT_EQ(echoed, R"("x\ny")") << "a document's result comes back as its text";
    EXPECT_EQ(error, "it broke");
}

} // namespace
} // namespace sim
