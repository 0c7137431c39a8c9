#pragma once
// UIImageView: a view that shows an image (a "UIImage", or none for nothing). Registered as
// "UIImageView" (a "UIView") with image, setImage:, contentMode, setContentMode:.
#include "View.h"

namespace ui {

inline constexpr int64_t UIViewContentModeScaleToFill = 0;
inline constexpr int64_t UIViewContentModeScaleAspectFit = 1;
inline constexpr int64_t UIViewContentModeScaleAspectFill = 2;

class ImageView : public View {
public:
    static void registerClass();
    Id image() const { return image_; }
    void setImage(Id image) { image_ = std::move(image); }
    int64_t contentMode() const { return contentMode_; }
    void setContentMode(int64_t mode) { contentMode_ = mode; }

private:
    Id image_;
    int64_t contentMode_ = UIViewContentModeScaleToFill;
};

} // namespace ui
