#include "DeviceModel.h"

// The table itself needs nothing of Foundation, so simdevice builds it in without the platform.
namespace ui {


const std::vector<DeviceModel>& DeviceModel::all() {
    // Rows fill the fields by position, in the order the struct declares them.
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

// Dereferenced without a check, so the table must keep a row for defaultIdentifier.
const DeviceModel& DeviceModel::defaultModel() { return *named(defaultIdentifier); }

} // namespace ui
