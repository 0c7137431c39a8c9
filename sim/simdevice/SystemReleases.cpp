#include "SystemReleases.h"

#include <utility>

namespace sim {

const std::vector<SystemRelease>& SystemReleases::all() {
    static const std::vector<SystemRelease> releases = {
        {"12.0", "16A366"},   {"12.0.1", "16A404"}, {"12.1", "16B92"},    {"12.1.1", "16C50"},  {"12.1.2", "16C101"},
        {"12.1.3", "16D39"},  {"12.1.4", "16D57"},  {"12.2", "16E227"},   {"12.3", "16F156"},   {"12.3.1", "16F203"},
        {"12.3.2", "16F250"}, {"12.4", "16G77"},    {"12.4.1", "16G102"}, {"12.4.2", "16G114"}, {"12.4.3", "16G130"},
        {"12.4.4", "16G140"}, {"12.4.5", "16G161"}, {"12.4.6", "16G183"}, {"12.4.7", "16G192"}, {"12.4.8", "16G201"},
        {"12.4.9", "16H5"},   {"12.5", "16H20"},    {"12.5.1", "16H22"},  {"12.5.2", "16H30"},  {"12.5.3", "16H41"},
        {"12.5.4", "16H50"},  {"12.5.5", "16H62"},  {"12.5.6", "16H71"},  {"12.5.7", "16H81"},
        {"13.0", "17A577"},   {"13.1", "17A844"},   {"13.1.1", "17A854"}, {"13.1.2", "17A860"}, {"13.1.3", "17A878"},
        {"13.2", "17B84"},    {"13.2.2", "17B102"}, {"13.2.3", "17B111"}, {"13.3", "17C54"},    {"13.3.1", "17D50"},
        {"13.4", "17E255"},   {"13.4.1", "17E262"}, {"13.5", "17F75"},    {"13.5.1", "17F80"},  {"13.6", "17G68"},
        {"13.6.1", "17G80"},  {"13.7", "17H35"},
        {"14.0", "18A373"},   {"14.0.1", "18A393"}, {"14.1", "18A8395"},  {"14.2", "18B92"},    {"14.2.1", "18B121"},
        {"14.3", "18C66"},    {"14.4", "18D52"},    {"14.4.1", "18D61"},  {"14.4.2", "18D70"},  {"14.5", "18E199"},
        {"14.5.1", "18E212"}, {"14.6", "18F72"},    {"14.7", "18G69"},    {"14.7.1", "18G82"},  {"14.8", "18H17"},
        {"14.8.1", "18H107"},
    };
    return releases;
}

const SystemRelease* SystemReleases::find(std::string_view version) {
    for (const auto& r : all())
        if (version == r.version) return &r;
    return nullptr;
}

namespace {
// Versions as numbers part by part, so "12.4.10" would fall after "12.4.9".
std::vector<int> parts(std::string_view v) {
    std::vector<int> out{0};
    for (char c : v) {
        if (c == '.') out.push_back(0);
        else out.back() = out.back() * 10 + (c - '0');
    }
    return out;
}
bool within(std::string_view v, std::string_view first, std::string_view last) {
    return parts(first) <= parts(v) && parts(v) <= parts(last);
}

struct ModelReleases {
    const char* model;
    const char* first;
    const char* last;
    std::vector<std::pair<const char*, const char*>> gaps; // inclusive spans of releases not made for it
};

const std::vector<ModelReleases>& models() {
    static const std::vector<ModelReleases> table = {
        {"iphone-8", "12.0", "14.8.1", {{"12.3.2", "12.3.2"}, {"12.4.2", "12.5.7"}, {"14.2.1", "14.2.1"}}},
        {"iphone-12", "14.1", "14.8.1", {}},
        {"ipad", "14.0", "14.8.1", {{"14.2.1", "14.2.1"}}},
    };
    return table;
}

const ModelReleases* modelNamed(std::string_view model) {
    for (const auto& m : models())
        if (model == m.model) return &m;
    return nullptr;
}

bool madeFor(const ModelReleases& m, std::string_view v) {
    if (!within(v, m.first, m.last)) return false;
    for (const auto& [from, to] : m.gaps)
        if (within(v, from, to)) return false;
    return true;
}
} // namespace

std::vector<SystemRelease> SystemReleases::forModel(std::string_view model) {
    std::vector<SystemRelease> out;
    if (const ModelReleases* m = modelNamed(model))
        for (const auto& r : all())
            if (madeFor(*m, r.version)) out.push_back(r);
    return out;
}

bool SystemReleases::ranOn(std::string_view version, std::string_view model) {
    const ModelReleases* m = modelNamed(model);
    return m && find(version) && madeFor(*m, version);
}

std::string SystemReleases::rangeFor(std::string_view model) {
    const ModelReleases* m = modelNamed(model);
    if (!m) return {};
    std::string out = std::string(m->first) + " to " + m->last;
    for (size_t i = 0; i < m->gaps.size(); ++i) {
        const auto& [from, to] = m->gaps[i];
        out += i == 0 ? ", less " : i + 1 == m->gaps.size() ? " and " : ", ";
        out += from;
        if (std::string_view(from) != to) out += std::string(" to ") + to;
    }
    return out;
}

std::string SystemReleases::range() { return std::string(all().front().version) + " to " + all().back().version; }

} // namespace sim
