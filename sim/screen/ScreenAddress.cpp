#include "ScreenAddress.h"

#include "foundation/AtomicFile.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>

namespace screen {

using nlohmann::json;

void ScreenAddress::announce(const sim::DeviceLayout& layout, const ScreenAddress& a) {
    json j{{"pid", a.pid}};
    if (a.error.empty()) j["url"] = a.url;
    else j["error"] = a.error;
    // Announced anew by each backboardd, so nothing is flushed; a failure leaves simdevice
    // waiting for an address until its deadline, which is how it learns of it.
    ns::AtomicFile::write(file(layout), j.dump(-1, ' ', false, json::error_handler_t::replace) + "\n",
                          {.durability = ns::AtomicFile::Durability::None, .mode = 0600});
}

std::optional<ScreenAddress> ScreenAddress::of(const sim::DeviceLayout& layout, pid_t pid) {
    std::ifstream in(file(layout), std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    json j = json::parse(text, nullptr, false);
    if (!j.is_object() || !j.contains("pid") || !j["pid"].is_number_integer() || j["pid"].get<pid_t>() != pid)
        return std::nullopt;
    ScreenAddress a;
    a.pid = pid;
    if (auto u = j.find("url"); u != j.end() && u->is_string()) a.url = u->get<std::string>();
    if (auto e = j.find("error"); e != j.end() && e->is_string()) a.error = e->get<std::string>();
    if (a.url.empty() && a.error.empty()) return std::nullopt;
    return a;
}

} // namespace screen
