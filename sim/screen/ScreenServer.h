#pragma once
// The device's screen on HTTP (HttpServer), for a browser of the device's owner on this machine:
//
//   GET  /?token=T              the address `simdevice boot` prints: the page, which keeps the
//                               token in its sessionStorage and takes it out of the address
//   GET  /                      the page and its assets (AssetResolver), this build's files
//   GET  /device-image?path=P   an image of a bundle on the device (menu row images, the pane's)
//   GET  /api/state             the screen's state (ScreenSession::Snapshot, full) as JSON
//   POST /api/events            one input event (InputEvent, application/json, at most
//                               maxEventBody bytes); replies {"ok", "result", "state"} or
//                               {"ok": false, "error"} with 400, 409, 413, 415 or 503
//   GET  /api/stream            server-sent events (StateStream)
//
// Every request passes the RequestGuard. What is the device's (/api/…, /device-image) must carry
// the token in the X-Screen-Token header, else 403 and nothing changes. An image and the stream
// may carry the read key instead (?key=K, a secret of this server handed out in the
// X-Screen-Read-Key header of the state), since <img> and EventSource send no header; it shows
// the screen and drives nothing. No cookie counts: cookies are shared by every port of a
// host, so a page on another port would receive the secret, or set one and lock the screen out.
// The state follows the device by itself: a thread of the server asks the processes the session
// was told changed, and open streams are woken when a new state is out. Nothing runs while
// nothing changes.
#include "AssetResolver.h"
#include "HttpServer.h"
#include "RequestGuard.h"
#include "ScreenConfig.h"
#include "ScreenSession.h"

#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace screen {

class ScreenServer {
public:
    static constexpr size_t maxEventBody = 64 * 1024;

    // The server's limits for a device's screen (see HttpServer::Options).
    static HttpServer::Options defaultOptions();

    // A config without a token gets a new one.
    ScreenServer(ScreenSession& session, AssetResolver assets, ScreenConfig config, HttpServer::Options options = defaultOptions());
    ~ScreenServer();
    ScreenServer(const ScreenServer&) = delete;
    ScreenServer& operator=(const ScreenServer&) = delete;

    // Binds the configured address (port 0: a free one). Throws std::runtime_error with the
    // reason. Returns the port bound.
    int bind();
    // Serves on threads of its own until stop(). Call after bind().
    void start();
    // Ends open streams and stops serving; waits for the server's threads. Idempotent.
    void stop();

    int port() const noexcept { return port_; }
    const std::string& token() const noexcept { return config_.token; }
    // "http://127.0.0.1:8420/?token=…": what a person opens.
    std::string url() const;
    // The header that carries the token, and the one that hands the page the read key.
    static constexpr const char* tokenHeader = "X-Screen-Token";
    static constexpr const char* readKeyHeader = "X-Screen-Read-Key";
    const std::string& readKey() const noexcept { return readKey_; }

private:
    std::optional<HttpResponse> gate(const HttpRequest& request) const;
    HttpResponse handle(const HttpRequest& request);
    void refreshLoop();

    ScreenSession& session_;
    AssetResolver assets_;
    ScreenConfig config_;
    std::string readKey_;
    int port_ = 0;
    std::unique_ptr<RequestGuard> guard_;
    std::unique_ptr<HttpServer> http_;
    std::thread refresher_;
    bool stopped_ = false;
};

} // namespace screen
