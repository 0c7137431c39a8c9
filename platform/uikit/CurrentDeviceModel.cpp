// DeviceModel::current: the model of the device this process runs on, read from its description
// file. Apart from the table (DeviceModel.cpp), which simdevice builds in without Foundation.
#include "DeviceFileCache.h"
#include "DeviceModel.h"

#include "foundation/Dictionary.h"
#include "foundation/PropertyList.h"
#include "foundation/String.h"

namespace ui {

namespace {

const DeviceModel* read(const std::string& hostPath) {
    if (hostPath.empty()) return &DeviceModel::defaultModel();
    auto dict = objc::cast<ns::Dictionary>(ns::PropertyList::readFile(hostPath).value);
    const DeviceModel* m = dict ? DeviceModel::named(ns::text(dict->objectForKey("Model"))) : nullptr;
    return m ? m : &DeviceModel::defaultModel();
}

} // namespace

const DeviceModel& DeviceModel::current() {
    // Read by every process's screen until it ends.
    static const auto* cache = new DeviceFileCache<const DeviceModel*>(descriptionFile, &read);
    return *cache->value();
}

} // namespace ui
