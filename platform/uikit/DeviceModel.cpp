#include "DeviceModel.h"

#include "foundation/DeviceRoot.h"
#include "foundation/Dictionary.h"
#include "foundation/PropertyList.h"
#include "foundation/String.h"

#include <filesystem>
#include <mutex>

namespace ui {

namespace {

struct Cache {
    std::mutex mutex;
    std::string path;
    long long stamp = -1;
    const DeviceModel* model = nullptr;
};
Cache& cache() {
    static auto* c = new Cache; // read by every process's screen until it ends
    return *c;
}

long long stampOf(const std::string& hostPath) {
    std::error_code ec;
    auto t = std::filesystem::last_write_time(hostPath, ec);
    if (ec) return -2; // absent: a stamp of its own, so a file appearing later is read
    return static_cast<long long>(t.time_since_epoch().count());
}

const DeviceModel& read(const std::string& hostPath) {
    if (hostPath.empty()) return DeviceModel::defaultModel();
    auto dict = objc::cast<ns::Dictionary>(ns::PropertyList::readFile(hostPath).value);
    const DeviceModel* m = dict ? DeviceModel::named(ns::text(dict->objectForKey("Model"))) : nullptr;
    return m ? *m : DeviceModel::defaultModel();
}

} // namespace

const std::vector<DeviceModel>& DeviceModel::all() {
    static const std::vector<DeviceModel> models = {
        {"iphone-8", "iPhone10,1", "iPhone 8", "iPhone", Idiom::phone, {375, 667}, 2, 20, 44, true},
        {"iphone-12", "iPhone13,2", "iPhone 12", "iPhone", Idiom::phone, {390, 844}, 3, 47, 44, false},
        {"ipad", "iPad11,6", "iPad (8th generation)", "iPad", Idiom::pad, {810, 1080}, 2, 24, 50, true},
    };
    return models;
}

const DeviceModel* DeviceModel::named(std::string_view identifier) {
    for (const DeviceModel& m : all())
        if (m.identifier == identifier) return &m;
    return nullptr;
}

const DeviceModel& DeviceModel::defaultModel() { return *named(defaultIdentifier); }

const DeviceModel& DeviceModel::current() {
    const std::string path = ns::DeviceRoot::resolve(descriptionFile);
    const long long stamp = stampOf(path);
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    if (!c.model || path != c.path || stamp != c.stamp) {
        c.model = &read(path);
        c.path = path;
        c.stamp = stamp;
    }
    return *c.model;
}

nlohmann::json DeviceModel::describe() const {
    return {{"identifier", identifier},
            {"name", name},
            {"productType", productType},
            {"idiom", idiom == Idiom::pad ? "pad" : "phone"},
            {"points", {points.width, points.height}},
            {"scale", scale},
            {"pixels", {points.width * scale, points.height * scale}},
            {"statusBarHeight", statusBarHeight},
            {"navigationBarHeight", navigationBarHeight},
            {"homeButton", homeButton}};
}

} // namespace ui
