/*
 * Keeps one static table of models and looks it up by name; its first row is the default, so the
 * table must never be empty.
 */
#include "DeviceModel.h"

namespace sim {

const std::vector<DeviceModel>& DeviceModel::all() {
    static const std::vector<DeviceModel> models = {
        {"iphone-12", "iPhone 12 class (notch, home indicator)", 390, 844, 3},
    };
    return models;
}

const DeviceModel& DeviceModel::defaultModel() { return all().front(); }

const DeviceModel* DeviceModel::find(std::string_view name) {
    for (const auto& m : all())
        if (name == m.name) return &m;
    return nullptr;
}

} // namespace sim
