#pragma once
// UILabel: one line of text in a view. Registered as "UILabel" (a "UIView") with text, setText:,
// font, setFont:, textColor, setTextColor:, textAlignment, setTextAlignment:,
// adjustsFontSizeToFitWidth, setAdjustsFontSizeToFitWidth:, minimumScaleFactor,
// setMinimumScaleFactor:, isEnabled, setEnabled:.
#include "View.h"

namespace ui {

inline constexpr int64_t NSTextAlignmentLeft = 0;
inline constexpr int64_t NSTextAlignmentCenter = 1;
inline constexpr int64_t NSTextAlignmentRight = 2;

class Label : public View {
public:
    static void registerClass();

    Id text() const { return text_; }
    void setText(Id text) { text_ = std::move(text); }
    // None means the platform's default: the system font of size 17.
    Id font() const;
    void setFont(Id font) { font_ = std::move(font); }
    // None means the platform's default, black.
    Id textColor() const;
    void setTextColor(Id color) { textColor_ = std::move(color); }
    bool hasOwnTextColor() const { return bool(textColor_); }
    int64_t textAlignment() const { return alignment_; }
    void setTextAlignment(int64_t alignment) { alignment_ = alignment; }
    bool adjustsFontSizeToFitWidth() const { return adjusts_; }
    void setAdjustsFontSizeToFitWidth(bool on) { adjusts_ = on; }
    double minimumScaleFactor() const { return minimumScale_; }
    // Clamped to 0…1; a value that is not a number is ignored.
    void setMinimumScaleFactor(double factor);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

private:
    Id text_;
    Id font_;
    Id textColor_;
    int64_t alignment_ = NSTextAlignmentLeft;
    bool adjusts_ = false;
    double minimumScale_ = 0;
    bool enabled_ = true;
};

} // namespace ui
