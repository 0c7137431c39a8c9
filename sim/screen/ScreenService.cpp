/*
 * Builds the screen's parts around one session and runs them in the calling process. start()
 * raises the descriptor limit, sizes and binds the server, saves a port or token that had to be
 * chosen, and only then serves and announces the address. A failure before that drops the server,
 * which stop() allows for. input() puts a command's event through the same session the server
 * uses.
 */
#include "ScreenService.h"

#include "ScreenAddress.h"

#include "sim/control/ControlProtocol.h"
#include "sim/device/Log.h"

#include <stdexcept>
#include <sys/resource.h>

#include <unistd.h>

#include <algorithm>

namespace screen {

// Each member is built from one declared earlier (layout_, link_, session_, watch_), so their
// order in the header matters.
ScreenService::ScreenService(const sim::DeviceLayout& layout, std::string assetDir)
    : layout_(layout), assetDir_(std::move(assetDir)), link_(layout_), session_(link_), watch_(session_) {
    session_.onProcesses([this](pid_t home, pid_t settings) { watch_.watchProcesses(home, settings); });
}

ScreenService::~ScreenService() { stop(); }

bool ScreenService::start() {
    ScreenConfig config = ScreenConfig::read(layout_);
    allowConnections();
    try {
        HttpServer::Options options = ScreenServer::defaultOptions();
        options.maxConnections = std::min(options.maxConnections, connectionRoom());
        server_ = std::make_unique<ScreenServer>(session_, AssetResolver(assetDir_, layout_.root()), config, options);
        server_->bind();
        // Holds for a port of 0 or a token the server made itself. This is inside the try, so a
        // write that throws also counts as a failure to start.
        if (config.port == 0 || config.token != server_->token()) {
            config.port = server_->port();
            config.token = server_->token();
            config.write(layout_);
        }
    } catch (const std::exception& e) {
        server_.reset();
        sim::Log::line(std::string("cannot serve the screen: ") + e.what());
        ScreenAddress::announce(layout_, {::getpid(), "", e.what()});
        return false;
    }
    server_->start();
    watch_.start();
    sim::Log::line("serving the screen at " + config.urlHost() + ":" + std::to_string(server_->port()));
    ScreenAddress::announce(layout_, {::getpid(), server_->url(), ""});
    return true;
}

nlohmann::json ScreenService::input(const nlohmann::json& request) {
    auto event = request.find(sim::ControlProtocol::Argument::event);
    if (event == request.end()) throw std::invalid_argument("event needs an \"event\"");
    const ScreenSession::Outcome outcome = session_.handle(InputEvent::fromJson(*event));
    // The reply is built for the page as shared pieces of JSON text; the command answers a part of it.
    std::string text;
    for (const auto& piece : outcome.body) text += *piece;
    // With exceptions off, malformed text parses to a discarded value, which is no object and is
    // refused below.
    const nlohmann::json body = nlohmann::json::parse(text, nullptr, false);
    if (outcome.status != 200 || !body.is_object())
        throw std::runtime_error(body.is_object() ? body.value("error", "the event was refused") : "the event was refused");
    const nlohmann::json state = body.value("state", nlohmann::json::object());
    return {{"result", body.value("result", nlohmann::json())},
            {"foreground", state.value("foreground", nlohmann::json())},
            {"display", state.value("display", nlohmann::json())}};
}

void ScreenService::stop() {
    watch_.stop();
    if (server_) server_->stop();
}

void ScreenService::allowConnections() {
    // A thousand connections must not run the process out of descriptors: take what the system
    // allows, up to a bound.
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    // A soft limit of 1024 under a hard one of 4096 becomes 4096; an unlimited hard one gives
    // 8192. A higher soft limit is left alone.
    const rlim_t wanted = std::min<rlim_t>(limit.rlim_max, 8192);
    if (limit.rlim_cur < wanted) {
        limit.rlim_cur = wanted;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// A limit of 8192 gives 8064 connections and one of 200 gives 100: halving small limits keeps the
// unsigned subtraction from wrapping.
size_t ScreenService::connectionRoom() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 4096;
    // Descriptors for everything else the process opens: sockets to the processes, files, logs.
    return limit.rlim_cur > 256 ? static_cast<size_t>(limit.rlim_cur - 128) : static_cast<size_t>(limit.rlim_cur / 2);
}

} // namespace screen
