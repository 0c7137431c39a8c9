#include "SettingsApp.h"

#include "sim/control/ControlProtocol.h"
#include "sim/control/ControlServer.h"
#include "sim/process/HostedCode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace sim {

using nlohmann::json;
using Argument = ControlProtocol::Argument;
using Command = ControlProtocol::Command;

namespace {
std::string valueText(const json& request) {
    auto it = request.find(Argument::value);
    if (it == request.end()) throw std::invalid_argument("the request needs a \"value\"");
    if (it->is_boolean()) return it->get<bool>() ? "on" : "off";
    if (it->is_number()) return it->dump();
    if (it->is_string()) return it->get<std::string>();
    throw std::invalid_argument("\"value\" must be a boolean, a number or text");
}

double offsetArgument(const json& request) {
    auto it = request.find(Argument::y);
    double y = NAN;
    if (it != request.end() && it->is_number()) y = it->get<double>();
    if (it != request.end() && it->is_string()) {
        const std::string& t = it->get_ref<const std::string&>();
        char* end = nullptr;
        y = std::strtod(t.c_str(), &end);
        if (t.empty() || *end) y = NAN;
    }
    if (!std::isfinite(y) || std::fabs(y) > 1e6) throw std::invalid_argument("\"y\" must be a number of points (within ±1e6)");
    return y;
}

// A command runs the panes' own code: a C++ exception out of it ends the app as on the phone;
// the app's own refusals (a row it has not, a malformed request) stay a command's error.
template <class F> auto hosted(F handler) {
    return [handler = std::move(handler)](const json& r) {
        return runAsTheAppRunsIt<SettingsError, std::invalid_argument, json::exception>([&] { return handler(r); });
    };
}
} // namespace

void SettingsApp::serve(DeviceProcess& process, SettingsHost& host) {
    SettingsHost* h = &host;
    // The pane is small: its description is what the screen would be sent, and tells a change.
    process.reportChanges([h, last = std::string()]() mutable {
        std::string now = h->describe().dump(-1, ' ', false, json::error_handler_t::replace);
        if (now == last) return false;
        last = std::move(now);
        return true;
    });
    process.on(Command::settingsOpen, hosted([h](const json& r) {
        std::string entry = r.contains(Argument::entry) ? ControlServer::stringArgument(r, Argument::entry) : std::string();
        std::vector<std::string> labels;
        if (auto rows = r.find(Argument::rows); rows != r.end()) {
            if (!rows->is_array()) throw std::invalid_argument("\"rows\" must be a list of row labels");
            for (const auto& label : *rows) {
                if (!label.is_string()) throw std::invalid_argument("\"rows\" must be a list of row labels");
                labels.push_back(label.get<std::string>());
            }
        }
        // A first label that names an entry of the app's list opens that entry (the entry given
        // is then only the default); the other labels open rows of the panes, one after another.
        auto all = h->entries();
        if (!labels.empty() && std::any_of(all.begin(), all.end(), [&](const auto& e) { return e.label == labels.front(); })) {
            entry = labels.front();
            labels.erase(labels.begin());
        }
        if (entry.empty()) {
            if (all.size() != 1) throw std::invalid_argument("name the entry to open (the Settings app has " +
                                                             std::to_string(all.size()) + ")");
            entry = all.front().label;
        }
        h->openEntry(entry);
        for (const std::string& label : labels) h->openRow(label);
        return h->describe();
    }));
    process.on(Command::settingsShow, hosted([h](const json&) { return h->describe(); }));
    process.on(Command::settingsSet, hosted([h](const json& r) {
        h->set(ControlServer::stringArgument(r, Argument::key), valueText(r));
        return h->describe();
    }));
    process.on(Command::settingsScroll, hosted([h](const json& r) {
        h->scroll(offsetArgument(r));
        return h->describe();
    }));
    process.on(Command::settingsTap, hosted([h](const json& r) {
        h->tap(ControlServer::stringArgument(r, Argument::title));
        return h->describe();
    }));
    process.on(Command::settingsBack, hosted([h](const json&) {
        h->back();
        return h->describe();
    }));
}

} // namespace sim
