#pragma once
// The kind of device a process runs on: its screen in points and pixels per point, its idiom, the
// height of its bars, and whether it has a Home button. A device stores its model in its
// description file, "/System/Library/CoreServices/DeviceDescription.plist" (key Model, one of
// the identifiers below; written when the device is made), so every process of the device sees
// the same one. A device without the file, or with a model this table does not know, is the
// default model.
//
//   identifier  product      points    scale  idiom  status bar  navigation bar  resting offset
//   iphone-8    iPhone10,1   375×667   2      phone  20          44              −64 (Home button)
//   iphone-12   iPhone13,2   390×844   3      phone  47          44              −91 (the default)
//   ipad        iPad11,6     810×1080  2      pad    24          50              −74 (Home button)
#include "Geometry.h"

#include <string>
#include <string_view>
#include <vector>

namespace ui {

struct DeviceModel {
    enum class Idiom { phone, pad };

    std::string identifier;  // "iphone-12"
    std::string productType; // "iPhone13,2"
    std::string name;        // "iPhone 12"
    std::string model;       // what UIDevice's model answers: "iPhone", "iPad"
    Idiom idiom;
    CGSize points;
    double scale;
    double statusBarHeight;
    double navigationBarHeight;
    bool homeButton;

    // Where a scroll view shown under the status and navigation bars rests: its content offset
    // with its first row just below the navigation bar.
    double restingContentOffset() const { return -(statusBarHeight + navigationBarHeight); }

    static constexpr const char* descriptionFile = "/System/Library/CoreServices/DeviceDescription.plist";
    static constexpr const char* defaultIdentifier = "iphone-12";

    static const std::vector<DeviceModel>& all();
    // None for an identifier that is not in the table.
    static const DeviceModel* named(std::string_view identifier);
    static const DeviceModel& defaultModel();
    // The model of the device this process runs on, read from the description file under the
    // device root again whenever the file changes. Thread-safe.
    static const DeviceModel& current();
};

} // namespace ui
