#include "ScreenServer.h"

#include <httplib.h>

#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace screen {

using nlohmann::json;

namespace {

// Threads for requests; each open stream holds one for as long as it is open.
constexpr size_t requestThreads = 32;

std::string dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

void reply(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(dump(body), "application/json");
}

void fail(httplib::Response& res, int status, const std::string& error) { reply(res, status, {{"ok", false}, {"error", error}}); }

bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

std::string mediaType(const std::string& contentType) {
    std::string t = contentType.substr(0, contentType.find(';'));
    while (!t.empty() && t.back() == ' ') t.pop_back();
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
}

} // namespace

ScreenServer::ScreenServer(ScreenSession& session, AssetResolver assets, ScreenConfig config)
    : session_(session), assets_(std::move(assets)), config_(std::move(config)), http_(std::make_unique<httplib::Server>()) {
    config_.validate();
    http_->new_task_queue = [] { return new httplib::ThreadPool(requestThreads); };
    // Not the library's SO_REUSEPORT: a second server on a taken port must fail, not share it.
    http_->set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    http_->set_payload_max_length(maxEventBody);
    http_->set_keep_alive_timeout(2);
    http_->set_tcp_nodelay(true);
    routes();
}

ScreenServer::~ScreenServer() { stop(); }

std::string ScreenServer::url() const { return "http://" + config_.urlHost() + ":" + std::to_string(port_) + "/"; }

int ScreenServer::bind() {
    if (config_.port == 0) {
        const int port = http_->bind_to_any_port(config_.host);
        if (port <= 0) throw std::runtime_error("cannot listen on " + config_.urlHost() + ": " + std::strerror(errno));
        port_ = port;
    } else {
        if (!http_->bind_to_port(config_.host, config_.port))
            throw std::runtime_error("cannot listen on " + config_.urlHost() + ":" + std::to_string(config_.port) + ": " +
                                     std::strerror(errno) + " (choose another with simdevice boot --port)");
        port_ = config_.port;
    }
    guard_ = std::make_unique<RequestGuard>(config_.host, port_);
    return port_;
}

void ScreenServer::start() {
    listener_ = std::thread([this] {
        http_->listen_after_bind();
        listenerEnded_ = true;
    });
    // The server's stop() only ends a loop that has begun: wait for it, so that a stop() right
    // after start() cannot be missed.
    while (!http_->is_running() && !listenerEnded_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    watcher_ = std::thread([this] { watch(); });
}

void ScreenServer::stop() {
    if (stopping_.exchange(true)) return;
    session_.stop();
    http_->stop();
    if (listener_.joinable()) listener_.join();
    if (watcher_.joinable()) watcher_.join();
}

void ScreenServer::watch() {
    while (!stopping_) {
        if (streams_ > 0) session_.refresh();
        // Sleeps the interval, or less when the server stops meanwhile.
        session_.waitForChange(UINT64_MAX, pollInterval);
    }
}

void ScreenServer::routes() {
    http_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        std::optional<std::string> origin;
        if (req.has_header("Origin")) origin = req.get_header_value("Origin");
        if (auto why = guard_ ? guard_->refusal(req.method, req.get_header_value("Host"), origin)
                              : std::optional<std::string>("not serving")) {
            fail(res, 403, *why);
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http_->set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_header("X-Frame-Options", "DENY");
        res.set_header("Referrer-Policy", "no-referrer");
        res.set_header("Content-Security-Policy",
                       "default-src 'self'; img-src 'self' data:; style-src 'self'; script-src 'self'; "
                       "connect-src 'self'; frame-ancestors 'none'; base-uri 'none'; form-action 'none'");
    });
    http_->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        fail(res, 500, "the screen server could not answer this request");
    });

    http_->Get("/api/state", [this](const httplib::Request&, httplib::Response& res) { reply(res, 200, session_.refresh()); });

    http_->Post("/api/events", [this](const httplib::Request& req, httplib::Response& res) {
        if (mediaType(req.get_header_value("Content-Type")) != "application/json")
            return fail(res, 415, "an event is sent as application/json");
        InputEvent event;
        try {
            event = InputEvent::parse(req.body);
        } catch (const EventError& e) {
            return fail(res, 400, e.what());
        }
        ScreenSession::Outcome outcome = session_.handle(event);
        reply(res, outcome.status, outcome.body);
    });

    http_->Get("/api/stream", [this](const httplib::Request&, httplib::Response& res) {
        res.set_header("Cache-Control", "no-store");
        ++streams_;
        auto seen = std::make_shared<uint64_t>(0);
        res.set_chunked_content_provider(
            "text/event-stream",
            [this, seen](size_t, httplib::DataSink& sink) {
                if (stopping_) return false;
                if (*seen == 0) session_.refresh();
                const uint64_t now = *seen == 0 ? session_.version() : session_.waitForChange(*seen, keepAliveComment);
                if (stopping_) return false;
                // The first message asks the browser to come back quickly when the stream breaks
                // (a respring ends this server; the next one answers within a second or two).
                std::string chunk = *seen == 0 ? "retry: 250\n" : "";
                if (now > *seen) {
                    chunk += "id: " + std::to_string(now) + "\nevent: state\ndata: " + session_.lastStateText() + "\n\n";
                    *seen = now;
                } else {
                    chunk += ": still here\n\n";
                }
                return sink.write(chunk.data(), chunk.size());
            },
            [this](bool) { --streams_; });
    });

    http_->Get("/device-image", [this](const httplib::Request& req, httplib::Response& res) {
        auto image = req.has_param("path") ? assets_.deviceImage(req.get_param_value("path")) : std::nullopt;
        std::string body;
        if (!image || !readFile(image->file, body)) return fail(res, 404, "no such image on the device");
        res.set_header("Cache-Control", "no-cache");
        res.set_content(body, image->contentType);
    });

    http_->Get("/.*", [this](const httplib::Request& req, httplib::Response& res) {
        auto asset = assets_.asset(req.path);
        std::string body;
        if (!asset || !readFile(asset->file, body)) return fail(res, 404, "no such page");
        res.set_header("Cache-Control", "no-cache");
        res.set_content(body, asset->contentType);
    });
}

} // namespace screen
