#pragma once
// The device's screen on HTTP (cpp-httplib), for a browser on this machine:
//
//   GET  /                      the page and its assets (AssetResolver)
//   GET  /device-image?path=P   an image of a bundle on the device (menu row images, the pane's)
//   GET  /api/state             the screen's state (ScreenSession::refresh) as JSON
//   POST /api/events            one input event (InputEvent, application/json, at most
//                               maxEventBody bytes); replies {"ok", "result", "state"} or
//                               {"ok": false, "error"} with 400, 409, 413, 415 or 503
//   GET  /api/stream            server-sent events: "state" with the state's JSON, first the
//                               current one, then each new version
//
// Every request passes the RequestGuard first (403 otherwise). While a stream is open, the
// server looks at the processes every pollInterval so that changes made elsewhere (a terminal,
// a restart) reach the page without a reload.
#include "AssetResolver.h"
#include "RequestGuard.h"
#include "ScreenConfig.h"
#include "ScreenSession.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace screen {

class ScreenServer {
public:
    static constexpr size_t maxEventBody = 64 * 1024;
    static constexpr std::chrono::milliseconds pollInterval{50};
    static constexpr std::chrono::seconds keepAliveComment{10};

    ScreenServer(ScreenSession& session, AssetResolver assets, ScreenConfig config);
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
    // "http://127.0.0.1:8420/"
    std::string url() const;

private:
    void routes();
    void watch();

    ScreenSession& session_;
    AssetResolver assets_;
    ScreenConfig config_;
    int port_ = 0;
    std::unique_ptr<RequestGuard> guard_;
    std::unique_ptr<httplib::Server> http_;
    std::thread listener_;
    std::thread watcher_;
    std::atomic<int> streams_{0};
    std::atomic<bool> stopping_{false};
    std::atomic<bool> listenerEnded_{false};
};

} // namespace screen
