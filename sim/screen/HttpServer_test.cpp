/*
 * Runs a real server on a loopback port and checks what a client sees on the wire: the order of
 * pipelined answers, time limits, the per-client cap and refusals. A test starts the fixture's
 * server, then opens Raw connections that send literal bytes and gather the reply. The fixture's
 * handler echoes path and body, so the reply text shows which request it belongs to. The checks
 * depend on real time, so the short limits in the options and the longer waits in the tests must
 * keep their distance.
 */
#include "HttpServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

using namespace std::chrono_literals;
using screen::HttpRequest;
using screen::HttpResponse;
using screen::HttpServer;

namespace {

// A raw loopback connection: what a hostile or a careful client sends, byte for byte.
class Raw {
public:
    explicit Raw(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~Raw() { ::close(fd_); }
    bool connected() const { return connected_; }
    // The server may have closed already; without MSG_NOSIGNAL such a write would raise SIGPIPE
    // and end the whole test process.
    void send(const std::string& s) { [[maybe_unused]] ssize_t n = ::send(fd_, s.data(), s.size(), MSG_NOSIGNAL); }
    // What arrives within the time, until `until` is in it or the server closes.
    std::string receive(std::chrono::milliseconds within, const std::string& until = "\r\n\r\n") {
        // The deadline is fixed once, so bytes that trickle in cannot prolong the wait. Received
        // bytes pile up across calls: a later call returns everything since the connection opened,
        // at once if the marker is already there.
        const auto deadline = std::chrono::steady_clock::now() + within;
        while (got_.find(until) == std::string::npos && !closed_) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            pollfd p{fd_, POLLIN, 0};
            // The test for left comes first because poll takes a negative timeout as "wait
            // forever".
            if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) break;
            char buf[4096];
            ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            // Zero is an orderly end and a negative result an error such as a reset; both count as
            // closed.
            if (n <= 0) closed_ = true;
            else got_.append(buf, static_cast<size_t>(n));
        }
        return got_;
    }
    // Whether the server closed the connection within the time.
    bool closedWithin(std::chrono::milliseconds within) {
        // The marker occurs in no answer here, so the loop ends only by a close or the deadline.
        receive(within, "\x01never\x01");
        return closed_;
    }

private:
    int fd_;
    bool connected_ = false;
    bool closed_ = false;
    std::string got_;
};

class HttpServerTest : public testing::Test {
protected:
    void start(HttpServer::Options o) {
        server = std::make_unique<HttpServer>(
            o,
            [](const HttpRequest& r) -> std::optional<HttpResponse> {
                if (r.path == "/refused") return HttpServer::error(403, "no");
                return std::nullopt;
            },
            [](const HttpRequest& r) {
                HttpResponse res;
                res.text("path " + r.path + " body " + r.body, "text/plain");
                return res;
            });
        port = server->bind("127.0.0.1", 0);
        server->start();
    }
    void TearDown() override {
        // The server is null when a test ends before calling start.
        if (server) server->stop();
    }
    static HttpServer::Options quick() {
        HttpServer::Options o;
        o.headerTimeout = 300ms;
        o.bodyTimeout = 300ms;
        o.idleTimeout = 300ms;
        // A small body limit lets the 413 cases pass it with a few kilobytes.
        o.limits.maxBody = 1024;
        return o;
    }
    std::unique_ptr<HttpServer> server;
    int port = 0;
};

TEST_F(HttpServerTest, KeptAliveConnectionsAnswerPipelinedRequestsInOrder) {
    start(quick());
    Raw c(port);
    c.send("GET /a HTTP/1.1\r\nHost: h\r\n\r\nHEAD /b HTTP/1.1\r\nHost: h\r\n\r\nPOST /c HTTP/1.1\r\nHost: h\r\nContent-Length: 2\r\n\r\nok");
    // Waits for the last body, since the default marker would already stop at the end of the first
    // head.
    const std::string all = c.receive(2s, "path /c body ok");
    const size_t a = all.find("path /a body "), c2 = all.find("path /c body ok");
    ASSERT_NE(a, std::string::npos) << all;
    ASSERT_NE(c2, std::string::npos) << all;
    EXPECT_LT(a, c2);
    EXPECT_EQ(all.find("path /b"), std::string::npos) << "a HEAD gets no body";
    EXPECT_NE(all.find("Content-Length: 15"), std::string::npos) << "but the length it would have";
    EXPECT_TRUE(c.closedWithin(2s)) << "an idle kept-alive connection is closed after idleTimeout";
}

TEST_F(HttpServerTest, AHeadThatTricklesIsDroppedAtItsTimeLimitAndOthersAreServedMeanwhile) {
    start(quick());
    Raw slow(port);
    slow.send("GET / HTTP/1.1\r\n");
    const auto began = std::chrono::steady_clock::now();
    bool dropped = false;
    // A pass waits about 50 ms on the slow connection, so the 300 ms head limit should strike
    // after some six passes. If each new byte renewed the limit, the loop would run out with
    // dropped still false.
    for (int i = 0; i < 30 && !dropped; ++i) {
        slow.send("X: y\r\n"); // bytes keep coming, never a whole head
        Raw other(port);
        other.send("GET /other HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
        EXPECT_NE(other.receive(1s, "body ").find("200 OK"), std::string::npos);
        dropped = slow.closedWithin(50ms);
    }
    EXPECT_TRUE(dropped);
    EXPECT_LT(std::chrono::steady_clock::now() - began, 1500ms);
}

TEST_F(HttpServerTest, AClientsOldestWaitingConnectionGivesWayToItsNewest) {
    HttpServer::Options o = quick();
    // Far longer than the test, so a close seen below comes from the cap and not from the head
    // timeout.
    o.headerTimeout = 10s;
    o.maxPendingPerClient = 3;
    start(o);
    std::vector<std::unique_ptr<Raw>> idle;
    for (int i = 0; i < 3; ++i) idle.push_back(std::make_unique<Raw>(port));
    // Gives the server time to accept all three, so that they are its waiting connections when the
    // fourth arrives and exceeds the cap of 3.
    std::this_thread::sleep_for(50ms);
    Raw fresh(port);
    EXPECT_TRUE(idle[0]->closedWithin(1s)) << "the oldest went";
    EXPECT_FALSE(idle[2]->closedWithin(50ms));
    fresh.send("GET /fresh HTTP/1.1\r\nHost: h\r\n\r\n");
    EXPECT_NE(fresh.receive(1s, "body ").find("path /fresh"), std::string::npos);
}

TEST_F(HttpServerTest, RefusalsAreReadByTheClientAndCloseTheConnection) {
    start(quick());
    struct Case {
        const char* what;
        std::string request;
        const char* status;
    };
    // The oversized body declares 5000 bytes but sends 3000, so the refusal cannot wait for the
    // whole body. In the chunked case the hexadecimal size 400 is 1024 bytes, exactly the limit,
    // and the second chunk goes past it.
    const Case cases[] = {
        {"the gate", "GET /refused HTTP/1.1\r\nHost: h\r\n\r\n", "HTTP/1.1 403 "},
        {"an oversized body, with more of it coming", "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 5000\r\n\r\n" + std::string(3000, 'x'), "HTTP/1.1 413 "},
        {"an endless chunked body", "POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n" + std::string("400\r\n") + std::string(1024, 'x') + "\r\n400\r\n" + std::string(2000, 'x'), "HTTP/1.1 413 "},
        {"two Host headers", "GET / HTTP/1.1\r\nHost: h\r\nHost: i\r\n\r\n", "HTTP/1.1 400 "},
    };
    for (const Case& c : cases) {
        Raw r(port);
        r.send(c.request);
        // rfind from position 0 matches only at the start, so the status line must be the first
        // thing received.
        EXPECT_EQ(r.receive(2s).rfind(c.status, 0), 0u) << c.what << ": " << r.receive(0ms);
        EXPECT_TRUE(r.closedWithin(2s)) << c.what;
    }
}

} // namespace
