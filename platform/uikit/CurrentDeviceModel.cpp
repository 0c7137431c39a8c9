// DeviceModel::current: the model of the device this process runs on, read from its description
// file. Apart from the table (DeviceModel.cpp), which simdevice builds in without Foundation.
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

} // namespace ui
