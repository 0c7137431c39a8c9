/*
 * Drives a real ScreenServer over loopback HTTP, with a fake device link behind the session and a
 * temporary directory holding the page and the device's files. The fixture binds, starts and
 * refreshes before each test; its helpers add the token, and tests that go without it use the bare
 * client. Device changes are written into the fake's home screen and show after refresh(), or
 * after markChanged(), which wakes the server's own thread. Refused events are checked by their
 * status and by the fake's list of actions staying empty.
 */
#include "ScreenServer.h"

#include "FakeDeviceLink.h"

#include "foundation/testing/TemporaryDeviceRoot.h"

#include <gtest/gtest.h>
#include <httplib.h>


#include <atomic>
#include <filesystem>
#include <thread>
#include <fstream>

namespace fs = std::filesystem;
using nlohmann::json;
using screen::FakeDeviceLink;
using screen::ScreenConfig;
using screen::ScreenServer;
using screen::ScreenSession;

namespace {

// A server on a free loopback port, in front of a scripted device, with a one-file page.
class ScreenServerTest : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "web");
        fs::create_directories(dir / "device/Library/B.bundle");
        std::ofstream(dir / "web/index.html") << "<!doctype html><title>screen</title>";
        std::ofstream(dir / "device/Library/B.bundle/icon.png") << "\x89PNG\r\n\x1a\n";
        device.homeScreen = screen::sampleHomeScreen();
        ScreenConfig config;
        // The system picks a free port, so parallel runs do not collide; port() has the real
        // number only after bind(), which is why host and origin are built last.
        config.port = 0;
        config.token = std::string(32, 'a');
        server = std::make_unique<ScreenServer>(session, screen::AssetResolver((dir / "web").string(), (dir / "device").string()), config);
        server->bind();
        server->start();
        // The session published a state without a home screen when it was constructed; this look
        // takes in the sample layout set above.
        session.refresh();
        host = "127.0.0.1:" + std::to_string(server->port());
        origin = "http://" + host;
        cookie = {{ScreenServer::tokenHeader, config.token}};
    }
    void TearDown() override {
        server->stop();
    }

    // Each call opens a client of its own. The read timeout turns a server that never answers into
    // a failed result after ten seconds instead of a hang.
    httplib::Client client() const {
        httplib::Client c("127.0.0.1", server->port());
        c.set_read_timeout(10, 0);
        return c;
    }
    // Adds the token but no Origin, which the caller has to pass: an event without one is refused
    // with 403. The headers are a multimap, so inserting replaces nothing already given.
    httplib::Result postEvent(const std::string& body, httplib::Headers headers) {
        headers.insert(cookie.begin(), cookie.end());
        return client().Post("/api/events", headers, body, "application/json");
    }
    httplib::Result get(const std::string& path, httplib::Headers headers = {}) {
        headers.insert(cookie.begin(), cookie.end());
        return client().Get(path, headers);
    }

    // The order of these members matters: session refers to device and the server to session, so
    // destruction in reverse takes the server first and the directory last.
    ns::test::TemporaryDeviceRoot temporary{"screen-server", ns::test::TemporaryDeviceRoot::ProcessRoot::Leave};
    fs::path dir = temporary.root();
    FakeDeviceLink device;
    ScreenSession session{device};
    std::unique_ptr<ScreenServer> server;
    std::string host, origin;
    httplib::Headers cookie; // the token's header, as the page sends it
};

TEST_F(ScreenServerTest, ServesThePageTheStateAndBundleImages) {
    auto page = get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("<title>screen</title>"), std::string::npos);
    EXPECT_EQ(page->get_header_value("X-Frame-Options"), "DENY") << "no other site may frame the screen and click it";
    EXPECT_NE(page->get_header_value("Content-Security-Policy").find("frame-ancestors 'none'"), std::string::npos);

    device.homeScreen["menu"] = nullptr;
    session.refresh();
    auto state = get("/api/state");
    ASSERT_TRUE(state);
    EXPECT_EQ(state->status, 200);
    EXPECT_EQ(json::parse(state->body)["home"]["pages"].size(), 2u);

    auto image = get("/device-image?path=%2FLibrary%2FB.bundle%2Ficon.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->status, 200);
    EXPECT_EQ(image->get_header_value("Content-Type"), "image/png");

    // The first two decode to paths with ".." in them. The fourth climbs from B.bundle through
    // Library and device to web/index.html, a file that does exist, so its 404 shows a refusal and
    // not a missing file. The last names no path at all.
    for (const char* path : {"/%2e%2e/%2e%2e/etc/passwd", "/..%2f..%2fetc%2fpasswd", "/device-image?path=/etc/passwd",
                             "/device-image?path=%2FLibrary%2FB.bundle%2F..%2F..%2F..%2Fweb%2Findex.html", "/device-image"}) {
        auto r = get(path);
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->status, 404) << path;
    }
}

TEST_F(ScreenServerTest, EventsReachTheDeviceAndAnswerWithTheNewState) {
    auto r = postEvent(R"({"kind":"long-press","target":"com.apple.Maps"})", {{"Origin", origin}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << r->body;
    json body = json::parse(r->body);
    EXPECT_EQ(body["ok"], true);
    EXPECT_TRUE(body["state"].contains("version"));
    // Exactly one: the looks that refresh() takes before and after the event must not count as
    // actions.
    ASSERT_EQ(device.actions().size(), 1u);
    EXPECT_EQ(device.actions()[0]["target"], "com.apple.Maps");
}

TEST_F(ScreenServerTest, RequestsFromElsewhereChangeNothing) {
    struct Case {
        const char* what;
        httplib::Headers headers;
        std::string body;
        const char* contentType;
        int status;
    };
    // A press needs neither app in front, so if a check let it through, it would show up among the
    // device's actions.
    const std::string good = R"({"kind":"press","title":"Cancel"})";
    // Each case spoils one thing, so the status tells which check refused it. The 5000 characters
    // fit the body limit and fail as an event (400); the last body, 65537 bytes, is one over the
    // limit and fails on size (413).
    const Case cases[] = {
        {"another site's page", {{"Origin", "http://evil.example"}}, good, "application/json", 403},
        {"a rebound host name", {{"Origin", origin}, {"Host", "evil.example:" + std::to_string(server->port())}}, good, "application/json", 403},
        {"no origin", {}, good, "application/json", 403},
        {"a form post", {{"Origin", origin}}, good, "text/plain", 415},
        {"an unknown kind", {{"Origin", origin}}, R"({"kind":"reboot"})", "application/json", 400},
        {"oversized text", {{"Origin", origin}}, R"({"kind":"type","text":")" + std::string(5000, 'x') + "\"}", "application/json", 400},
        {"an oversized body", {{"Origin", origin}}, std::string(ScreenServer::maxEventBody + 1, ' '), "application/json", 413},
    };
    for (const Case& c : cases) {
        httplib::Headers headers = c.headers;
        // With the right token on every case, a 403 here comes from the Origin or the Host.
        headers.insert(cookie.begin(), cookie.end());
        auto r = client().Post("/api/events", headers, c.body, c.contentType);
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->status, c.status) << c.what << ": " << r->body;
        // The reply to an oversized body is not held to be JSON, and parsing anything else would
        // throw.
        if (r->status != 413) {
            EXPECT_FALSE(json::parse(r->body)["error"].get<std::string>().empty()) << c.what;
        }
    }
    EXPECT_TRUE(device.actions().empty()) << "no refused request reached the device";

    auto read = get("/api/state", {{"Host", "evil.example:" + std::to_string(server->port())}});
    ASSERT_TRUE(read);
    EXPECT_EQ(read->status, 403) << "another site cannot read the screen through a rebound name";
}

TEST_F(ScreenServerTest, TheStreamSendsEachNewStateWithoutBeingAsked) {
    std::vector<json> states;
    std::string buffer;
    std::thread changer;
    auto r = client().Get("/api/stream", cookie, [&](const char* data, size_t size) {
        buffer.append(data, size);
        // A chunk may end inside a message or hold several. Messages end with a blank line, so
        // whole ones are cut off the front and a remainder such as "data: {" waits for the next
        // chunk.
        for (size_t end; (end = buffer.find("\n\n")) != std::string::npos;) {
            std::string message = buffer.substr(0, end);
            buffer.erase(0, end + 2);
            auto at = message.find("data: ");
            if (at != std::string::npos) states.push_back(json::parse(message.substr(at + 6)));
        }
        // The receiver may run again while there is still one state, and assigning to a thread
        // that is still joinable would end the process.
        if (states.size() == 1 && !changer.joinable()) {
            // Changed elsewhere (a terminal), not through the server: SpringBoard says so.
            changer = std::thread([&] {
                {
                    // The server's thread reads homeScreen when it refreshes, hence the lock. The
                    // change has to be in place before markChanged(), or the look it wakes could
                    // find the old menu and publish nothing.
                    std::lock_guard lock(device.mutex);
                    device.homeScreen["menu"] = {{"rows", json::array()}};
                }
                session.markChanged(ScreenSession::Home);
            });
        }
        // Returning false ends the request, so Get() comes back once the second state is in.
        return states.size() < 2;
    });
    if (changer.joinable()) changer.join();
    ASSERT_EQ(states.size(), 2u);
    EXPECT_TRUE(states[0]["home"]["pages"].is_array()) << "the first state carries the layout";
    EXPECT_TRUE(states[1]["home"]["menu"].is_object());
    EXPECT_FALSE(states[1]["home"].contains("pages")) << "a state whose layout the browser has leaves it out";
    EXPECT_GT(states[1]["version"].get<uint64_t>(), states[0]["version"].get<uint64_t>());
}

TEST_F(ScreenServerTest, WithoutTheTokenNothingOfTheDeviceIsServedAndNothingChanges) {
    const std::string right = std::string(32, 'a');
    for (const char* path : {"/api/state", "/api/stream", "/device-image?path=%2FLibrary%2FB.bundle%2Ficon.png"}) {
        auto r = client().Get(path);
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->status, 403) << path;
    }
    // Origin, type and body are all as they should be, leaving the missing token as the only
    // ground for refusal.
    auto post = client().Post("/api/events", {{"Origin", origin}}, R"({"kind":"long-press","target":"com.apple.Maps"})", "application/json");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 403);
    EXPECT_TRUE(device.actions().empty());
    // The page itself is this build's file, the same for everyone; it holds nothing of the device.
    EXPECT_EQ(client().Get("/")->status, 200);
    EXPECT_EQ(client().Get("/?token=" + right)->status, 200);

    // Only the header counts: a cookie reaches every port of the host, and any of them may set one.
    const std::string image = "/device-image?path=%2FLibrary%2FB.bundle%2Ficon.png";
    struct Case {
        const char* what;
        httplib::Headers headers;
        std::string path;
        int status;
    };
    // The read key opens an image but not the state, and the token does not pass as a read key.
    // The last case shows that a foreign cookie cannot lock out a request with the right header.
    const Case cases[] = {
        {"the token as a cookie of the port", {{"Cookie", "screen-" + std::to_string(server->port()) + "=" + right}}, "/api/state", 403},
        {"the token in the query", {}, "/api/state?token=" + right, 403},
        {"a wrong token", {{ScreenServer::tokenHeader, std::string(32, 'b')}}, "/api/state", 403},
        {"the read key as the token", {{ScreenServer::tokenHeader, server->readKey()}}, "/api/state", 403},
        {"the read key in an image's address", {}, image + "&key=" + server->readKey(), 200},
        {"a wrong read key", {}, image + "&key=" + right, 403},
        {"the read key where the token is asked", {}, "/api/state?key=" + server->readKey(), 403},
        {"the token's header and a stranger's cookie", {{ScreenServer::tokenHeader, right}, {"Cookie", "screen-" + std::to_string(server->port()) + "=x"}}, "/api/state", 200},
    };
    for (const Case& c : cases) {
        auto r = client().Get(c.path, c.headers);
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->status, c.status) << c.what;
    }
    auto state = get("/api/state");
    ASSERT_TRUE(state);
    EXPECT_EQ(state->get_header_value(ScreenServer::readKeyHeader), server->readKey()) << "the page learns the read key";
    EXPECT_NE(server->readKey(), right);
    EXPECT_EQ(server->url(), "http://127.0.0.1:" + std::to_string(server->port()) + "/?token=" + right);
}

TEST_F(ScreenServerTest, AnOpenStreamHoldsNoWorker) {
    // More streams than the server has workers, then a read and an event: both answer.
    std::vector<std::unique_ptr<httplib::Client>> held;
    std::vector<std::thread> readers;
    std::atomic<int> opened{0};
    std::atomic<bool> done{false};
    for (int i = 0; i < 8; ++i) {
        readers.emplace_back([&] {
            auto c = client();
            // Returning true keeps the stream open. The receiver is only asked when data arrives,
            // so setting done is not enough to end it; a new state has to follow.
            c.Get("/api/stream", cookie, [&](const char*, size_t) {
                ++opened;
                return !done.load();
            });
        });
    }
    // Waits at most 500 times 10 ms, five seconds, for the streams to deliver.
    for (int i = 0; i < 500 && opened < 8; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(opened.load(), 8);
    auto state = get("/api/state");
    ASSERT_TRUE(state);
    EXPECT_EQ(state->status, 200);
    auto event = postEvent(R"({"kind":"home"})", {{"Origin", origin}});
    ASSERT_TRUE(event);
    EXPECT_EQ(event->status, 200);
    // Set before the change: a reader that took the last state while done was still false would go
    // on waiting for data that does not come.
    done = true;
    {
        std::lock_guard lock(device.mutex);
        // The menu must really differ, since the session publishes nothing when the content is the
        // same as before, and the readers would not be woken.
        device.homeScreen["menu"] = {{"rows", json::array()}};
    }
    session.markChanged(ScreenSession::Home); // each stream hears once more, and its reader lets go
    for (auto& t : readers) t.join();
}

// If both sockets were opened with SO_REUSEPORT, the second bind could succeed and the system
// might hand it connections meant for the first. The fixture's server is still listening here, so
// bind() has to throw.
TEST_F(ScreenServerTest, ATakenPortIsNotShared) {
    ScreenConfig same;
    same.port = server->port();
    ScreenServer second(session, screen::AssetResolver((dir / "web").string(), (dir / "device").string()), same);
    EXPECT_THROW(second.bind(), std::runtime_error);
}

} // namespace
