#include "ScreenConfig.h"

#include "foundation/AtomicFile.h"

#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace screen {

using nlohmann::json;

namespace {

bool isIpv4(const std::string& h) {
    in_addr a{};
    return ::inet_pton(AF_INET, h.c_str(), &a) == 1;
}

bool isIpv6(const std::string& h) {
    in6_addr a{};
    return ::inet_pton(AF_INET6, h.c_str(), &a) == 1;
}

int parsePort(std::string_view text) {
    int port = -1;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (ec != std::errc() || end != text.data() + text.size() || port < 0 || port > 65535)
        throw ConfigError("invalid port \"" + std::string(text) + "\" (expected 0 to 65535; 0 picks a free one)");
    return port;
}

// Rewritten at each boot, so nothing is flushed; readable by the device's owner only.
constexpr ns::AtomicFile::Options fileOptions{.durability = ns::AtomicFile::Durability::None, .mode = 0600};

} // namespace

void ScreenConfig::validate() const {
    if (port < 0 || port > 65535) throw ConfigError("invalid port " + std::to_string(port) + " (expected 0 to 65535)");
    if (host != "localhost" && !isIpv4(host) && !isIpv6(host))
        throw ConfigError("invalid host \"" + host + "\" (expected an IP address such as 127.0.0.1, or localhost)");
    const bool hex = std::all_of(token.begin(), token.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
    if (!token.empty() && (token.size() < 2 * tokenBytes || token.size() > 128 || !hex))
        throw ConfigError("invalid screen token (expected at least " + std::to_string(2 * tokenBytes) + " hexadecimal digits)");
}

std::string ScreenConfig::newToken() {
    unsigned char bytes[tokenBytes];
    size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error(std::string("cannot make the screen's token: ") + std::strerror(errno));
        got += static_cast<size_t>(n);
    }
    static const char digits[] = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes) {
        token += digits[b >> 4];
        token += digits[b & 15];
    }
    return token;
}

std::string ScreenConfig::urlHost() const { return isIpv6(host) ? "[" + host + "]" : host; }

ScreenConfig ScreenConfig::read(const sim::DeviceLayout& layout) {
    ScreenConfig config;
    std::ifstream in(file(layout), std::ios::binary);
    if (!in) return config;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    json j = json::parse(text, nullptr, false);
    if (!j.is_object()) return config;
    ScreenConfig saved;
    if (auto h = j.find("host"); h != j.end() && h->is_string()) saved.host = h->get<std::string>();
    if (auto p = j.find("port"); p != j.end() && p->is_number_integer()) saved.port = p->get<int>();
    if (auto t = j.find("token"); t != j.end() && t->is_string()) saved.token = t->get<std::string>();
    try {
        saved.validate();
    } catch (const ConfigError&) {
        return config;
    }
    return saved;
}

void ScreenConfig::write(const sim::DeviceLayout& layout) const {
    validate();
    const std::string path = file(layout);
    json j{{"host", host}, {"port", port}};
    if (!token.empty()) j["token"] = token;
    if (!ns::AtomicFile::write(path, j.dump() + "\n", fileOptions))
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
}

ScreenConfig ScreenConfig::fromArguments(const std::vector<std::string>& args) {
    ScreenConfig config;
    bool portGiven = false, hostGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const std::string& flag) -> std::string {
            // Given twice, which one was meant is anyone's guess.
            bool& given = flag == "--port" ? portGiven : hostGiven;
            if (given) throw ConfigError(flag + " is given more than once");
            given = true;
            if (a.size() > flag.size() && a.compare(0, flag.size() + 1, flag + "=") == 0) return a.substr(flag.size() + 1);
            if (i + 1 >= args.size()) throw ConfigError(flag + " needs a value");
            return args[++i];
        };
        if (a == "--port" || a.rfind("--port=", 0) == 0) config.port = parsePort(value("--port"));
        else if (a == "--host" || a.rfind("--host=", 0) == 0) config.host = value("--host");
        else throw ConfigError("boot: unknown option " + a + " (expected --port P or --host H)");
    }
    config.validate();
    return config;
}

} // namespace screen
