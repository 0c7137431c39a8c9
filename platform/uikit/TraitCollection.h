#pragma once
// UITraitCollection: the traits a view or view controller is drawn with. Registered as
// "UITraitCollection" with userInterfaceStyle; UIView and UIViewController answer
// traitCollection with the device's current one.
//
// The interface style is the device's appearance setting: "AppleInterfaceStyle" of the
// ".GlobalPreferences" domain, "Dark" for dark, absent (or anything else) for light. It is read
// from the device's file each time a trait collection is asked for, so a changed setting applies
// to the next question, as the platform's trait change reaches the next layout pass.
#include "Responder.h"

namespace ui {

// UIUserInterfaceStyle.
constexpr int64_t UIUserInterfaceStyleUnspecified = 0;
constexpr int64_t UIUserInterfaceStyleLight = 1;
constexpr int64_t UIUserInterfaceStyleDark = 2;

class TraitCollection : public objc::Object {
public:
    static void registerClass();
    static constexpr const char* appearanceKey = "AppleInterfaceStyle";
    static constexpr const char* darkValue = "Dark";

    explicit TraitCollection(int64_t style = UIUserInterfaceStyleUnspecified) : style_(style) {}

    // The device's traits now.
    static Ref<TraitCollection> current();

    int64_t userInterfaceStyle() const noexcept { return style_; }
    bool isDark() const noexcept { return style_ == UIUserInterfaceStyleDark; }

private:
    int64_t style_;
};

} // namespace ui
