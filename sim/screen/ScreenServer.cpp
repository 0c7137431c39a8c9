#include "ScreenServer.h"

#include "StateStream.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <fstream>
#include <iterator>

namespace screen {

using nlohmann::json;

namespace {

HttpResponse jsonReply(int status, std::vector<Piece> body) {
    HttpResponse r;
    r.status = status;
    r.contentType = "application/json";
    r.headers.emplace_back("Cache-Control", "no-store");
    r.body = std::move(body);
    return r;
}

HttpResponse fail(int status, const std::string& error) {
    HttpResponse r = HttpServer::error(status, error);
    r.close = false; // a refusal of the page's own request keeps its connection
    return r;
}

// What a browser must not do with our answers: guess their type, frame them, tell other sites
// where it came from, or load anything from elsewhere.
HttpResponse secured(HttpResponse r) {
    r.headers.emplace_back("X-Content-Type-Options", "nosniff");
    r.headers.emplace_back("X-Frame-Options", "DENY");
    r.headers.emplace_back("Referrer-Policy", "no-referrer");
    r.headers.emplace_back("Content-Security-Policy",
                           "default-src 'self'; img-src 'self' data:; style-src 'self'; script-src 'self'; "
                           "connect-src 'self'; frame-ancestors 'none'; base-uri 'none'; form-action 'none'");
    return r;
}

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return out;
}

std::string mediaType(std::string_view contentType) {
    std::string t(contentType.substr(0, contentType.find(';')));
    while (!t.empty() && t.back() == ' ') t.pop_back();
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
}

// Comparison whose time does not tell how much of a guess was right.
bool sameSecret(std::string_view a, std::string_view b) {
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ (i < b.size() ? b[i] : 0));
    return diff == 0;
}

// What only the page of the screen's own origin may reach: the device's state, its input and
// its images. The page and its assets are this build's files, the same for everyone.
bool isDevicePath(const std::string& path) { return path.rfind("/api/", 0) == 0 || path == "/device-image"; }

} // namespace

HttpServer::Options ScreenServer::defaultOptions() {
    HttpServer::Options o;
    o.limits.maxBody = maxEventBody;
    return o;
}

ScreenServer::ScreenServer(ScreenSession& session, AssetResolver assets, ScreenConfig config, HttpServer::Options options)
    : session_(session), assets_(std::move(assets)), config_(std::move(config)) {
    if (config_.token.empty()) config_.token = ScreenConfig::newToken();
    config_.validate();
    readKey_ = ScreenConfig::newToken();
    options.limits.maxBody = std::min(options.limits.maxBody, maxEventBody);
    http_ = std::make_unique<HttpServer>(
        options, [this](const HttpRequest& r) { return gate(r); }, [this](const HttpRequest& r) { return handle(r); });
    session_.onPublish([this] { http_->wakeStreams(); });
}

ScreenServer::~ScreenServer() { stop(); }

std::string ScreenServer::url() const {
    return "http://" + config_.urlHost() + ":" + std::to_string(port_) + "/?token=" + config_.token;
}

int ScreenServer::bind() {
    try {
        port_ = http_->bind(config_.host, config_.port);
    } catch (const std::runtime_error& e) {
        if (config_.port == 0) throw std::runtime_error("cannot listen on " + config_.urlHost() + ": " + e.what());
        throw std::runtime_error("cannot listen on " + config_.urlHost() + ":" + std::to_string(config_.port) + ": " + e.what() +
                                 " (choose another with simdevice boot --port)");
    }
    guard_ = std::make_unique<RequestGuard>(config_.host, port_);
    return port_;
}

void ScreenServer::start() {
    http_->start();
    refresher_ = std::thread([this] { refreshLoop(); });
    session_.markChanged(ScreenSession::All); // the first look
}

void ScreenServer::stop() {
    if (stopped_) return;
    stopped_ = true;
    session_.stop();
    http_->stop();
    if (refresher_.joinable()) refresher_.join();
    session_.onPublish({}); // nothing of this server is left to wake
}

void ScreenServer::refreshLoop() {
    // Sleeps until a process says it changed; each wake-up asks only the parts it names.
    while (const unsigned parts = session_.waitForMarks()) session_.refresh(parts);
}

std::optional<HttpResponse> ScreenServer::gate(const HttpRequest& req) const {
    auto host = req.header("host");
    auto origin = req.header("origin");
    if (auto why = guard_ ? guard_->refusal(req.method, host.value_or(""), origin) : std::optional<std::string>("not serving"))
        return secured(HttpServer::error(403, *why));
    if (!isDevicePath(req.path)) return std::nullopt;
    // Cookies are sent to every port of a host and may be set from any of them, so none is
    // looked at: the page keeps the token where only its own origin reads it and sends it in
    // a header. An <img> and an EventSource send no header: images and the stream, which only
    // show the screen, take the read key in their address instead.
    auto token = req.header("x-screen-token");
    bool allowed = token && sameSecret(*token, config_.token);
    if (!allowed && (req.path == "/device-image" || req.path == "/api/stream")) {
        auto key = req.param("key");
        allowed = key && sameSecret(*key, readKey_);
    }
    if (!allowed)
        return secured(HttpServer::error(403, "open the screen with its address from `simdevice boot` or `simdevice status` (it carries a token)"));
    return std::nullopt;
}

HttpResponse ScreenServer::handle(const HttpRequest& req) {
    const bool read = req.method == "GET" || req.method == "HEAD";
    if (req.path == "/api/events") {
        if (req.method != "POST") return secured(fail(405, "events are POSTed"));
        if (mediaType(req.header("content-type").value_or("")) != "application/json")
            return secured(fail(415, "an event is sent as application/json"));
        InputEvent event;
        try {
            event = InputEvent::parse(req.body);
        } catch (const EventError& e) {
            return secured(fail(400, e.what()));
        }
        ScreenSession::Outcome outcome = session_.handle(event);
        return secured(jsonReply(outcome.status, std::move(outcome.body)));
    }
    if (!read) return secured(fail(405, "only GET and HEAD here"));
    if (req.path == "/api/state") {
        HttpResponse r = jsonReply(200, session_.snapshot()->full());
        r.headers.emplace_back(readKeyHeader, readKey_);
        return secured(std::move(r));
    }
    if (req.path == "/api/stream") {
        HttpResponse r;
        r.contentType = "text/event-stream";
        r.headers.emplace_back("Cache-Control", "no-store");
        r.headers.emplace_back(readKeyHeader, readKey_);
        r.stream = std::make_shared<StateStream>(session_);
        return secured(std::move(r));
    }
    std::optional<Asset> asset;
    if (req.path == "/device-image") {
        auto path = req.param("path");
        asset = path ? assets_.deviceImage(*path) : std::nullopt;
    } else {
        asset = assets_.asset(req.path);
    }
    std::optional<std::string> body = asset ? readFile(asset->file) : std::nullopt;
    if (!body) return secured(fail(404, req.path == "/device-image" ? "no such image on the device" : "no such page"));
    HttpResponse r;
    r.text(std::move(*body), asset->contentType);
    r.headers.emplace_back("Cache-Control", "no-cache");
    return secured(std::move(r));
}

} // namespace screen
