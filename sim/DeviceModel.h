#pragma once
// The hardware a device simulates: its screen in points and the scale that makes them pixels.
// A device records its model when it is made; one that recorded none is the default phone.
#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct DeviceModel {
    const char* name;        // "iphone-12", as create and list spell it
    const char* description; // "iPhone 12 class (notch, home indicator)"
    int width, height;       // points
    int scale;               // pixels per point

    int pixelWidth() const { return width * scale; }
    int pixelHeight() const { return height * scale; }

    static const std::vector<DeviceModel>& all();
    static const DeviceModel& defaultModel();
    // The model of that name; none when there is no such model.
    static const DeviceModel* find(std::string_view name);
};

} // namespace sim
