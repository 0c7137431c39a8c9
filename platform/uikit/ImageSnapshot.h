#pragma once
// What a driver sees of an image an object hands out (a menu row's image, say): none, a UIImage
// with its size and where it came from, or some other object known only by its description.
#include "Geometry.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ui {

struct ImageSnapshot {
    enum class Kind { none, image, other };
    Kind kind = Kind::none;
    CGSize size;                     // in points (image)
    double scale = 1;                // (image)
    int64_t renderingMode = 0;       // (image)
    std::optional<std::string> file; // the device path it was read from (image), none when made
    std::string description;         // (other)
    bool operator==(const ImageSnapshot&) const = default;
};

} // namespace ui
