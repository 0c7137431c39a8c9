#pragma once
// UIImage: an immutable bitmap of 8-bit RGBA pixels (straight alpha) with a scale (pixels per
// point) and a rendering mode. Registered as "UIImage" with +imageWithContentsOfFile:,
// -initWithContentsOfFile:, -imageWithRenderingMode:, -renderingMode, -size, -scale and
// -_imageWithSize:.
//
// Files are PNGs on the device (device paths, resolved under the device root), decoded with
// libpng. The scale comes from the file's name: "name@2x.png" and "name@3x~iphone.png" are 2 and
// 3, anything else 1. Decoding is bounded before anything large is allocated: a file larger than
// maxFileSize, an image wider or taller than maxSide pixels, or one whose pixels would take more
// than maxPixelBytes, is refused from its header; so is anything that is not a PNG or is cut
// short. A refused file gives none.
//
// Copies (another rendering mode, another size) keep the file the image came from, for
// descriptions. Images may be shared between threads.
#include "Geometry.h"
#include "ImageSnapshot.h"

#include "objc/objc.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ui {

using objc::Id;
using objc::Ref;

class Image : public objc::Object {
public:
    static void registerClass();
    static constexpr uint32_t maxSide = 8192;
    static constexpr uint64_t maxPixelBytes = 64ull << 20;
    static constexpr uint64_t maxFileSize = 64ull << 20;

    struct Bitmap {
        uint32_t width = 0;
        uint32_t height = 0;
        std::vector<uint8_t> rgba; // width × height × 4 bytes, rows top to bottom
    };

    // The decoded image of a PNG file on the host (not a device path), or an error.
    struct Decoded {
        std::shared_ptr<const Bitmap> bitmap; // none on error
        std::string error;
    };
    static Decoded decodePngFile(const std::string& hostPath);

    // +imageWithContentsOfFile: for a device path; none when it cannot be read as a PNG.
    static Ref<Image> withContentsOfFile(const std::string& devicePath);
    // An image of the caller's pixels (drivers and tests); none when the bitmap's size is not
    // width × height × 4 or beyond the limits, or the scale is not a positive finite number.
    static Ref<Image> withBitmap(Bitmap bitmap, double scale, std::string file = {});
    // The scale a file name gives (1, 2 or 3).
    static double scaleForFileName(const std::string& path);

    // -imageWithRenderingMode:: the same pixels with the mode; a value other than 0, 1, 2
    // (Automatic, AlwaysOriginal, AlwaysTemplate) gives Automatic.
    Id imageWithRenderingMode(int64_t mode) const;
    int64_t renderingMode() const noexcept { return renderingMode_; }
    // In points: pixels divided by the scale.
    CGSize size() const noexcept;
    double scale() const noexcept { return scale_; }
    // -_imageWithSize:: a copy drawn at the size in points, at this image's scale (pixels =
    // points × scale, rounded, at least 1), resampled with area averaging when shrinking and
    // bilinear interpolation when growing, in premultiplied alpha so transparent pixels lend
    // no colour. Same rendering mode and file. None for a size that is not positive and finite
    // or whose pixels would be beyond the limits.
    Id imageWithSize(CGSize points) const;

    uint32_t pixelWidth() const noexcept { return bitmap_->width; }
    uint32_t pixelHeight() const noexcept { return bitmap_->height; }
    // RGBA of the pixel at column x, row y (0,0 top left); zeros outside the image.
    std::array<uint8_t, 4> pixel(uint32_t x, uint32_t y) const;
    const std::string& file() const noexcept { return file_; }

    std::string description() const override;
    // What a driver sees of an object handed out as an image.
    static ImageSnapshot snapshot(const Id& image);

    Image(); // an empty 0×0 image; real ones come from the factories above

private:
    std::shared_ptr<const Bitmap> bitmap_;
    double scale_ = 1;
    int64_t renderingMode_ = 0;
    std::string file_;
};

} // namespace ui
