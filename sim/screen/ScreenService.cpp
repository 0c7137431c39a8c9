#include "ScreenService.h"

#include "ScreenAddress.h"

#include "sim/ControlProtocol.h"
#include "sim/Log.h"

#include <stdexcept>

#include <unistd.h>

namespace screen {

ScreenService::ScreenService(const sim::DeviceLayout& layout, std::string assetDir)
    : layout_(layout), assetDir_(std::move(assetDir)), link_(layout_), session_(link_) {}

ScreenService::~ScreenService() { stop(); }

bool ScreenService::start() {
    ScreenConfig config = ScreenConfig::read(layout_);
    try {
        server_ = std::make_unique<ScreenServer>(session_, AssetResolver(assetDir_, layout_.root()), config);
        server_->bind();
        if (config.port == 0) {
            config.port = server_->port();
            config.write(layout_);
        }
    } catch (const std::exception& e) {
        server_.reset();
        sim::Log::line(std::string("cannot serve the screen: ") + e.what());
        ScreenAddress::announce(layout_, {::getpid(), "", e.what()});
        return false;
    }
    server_->start();
    sim::Log::line("serving the screen at " + server_->url());
    ScreenAddress::announce(layout_, {::getpid(), server_->url(), ""});
    return true;
}

nlohmann::json ScreenService::input(const nlohmann::json& request) {
    auto event = request.find(sim::ControlProtocol::Argument::event);
    if (event == request.end()) throw std::invalid_argument("event needs an \"event\"");
    const ScreenSession::Outcome outcome = session_.handle(InputEvent::fromJson(*event));
    if (outcome.status != 200) throw std::runtime_error(outcome.body.value("error", "the event was refused"));
    const nlohmann::json& state = outcome.body.value("state", nlohmann::json::object());
    return {{"result", outcome.body.value("result", nlohmann::json())},
            {"foreground", state.value("foreground", nlohmann::json())},
            {"display", state.value("display", nlohmann::json())}};
}

void ScreenService::stop() {
    if (server_) server_->stop();
}

} // namespace screen
