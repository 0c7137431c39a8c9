#pragma once
// UIFont: a font's name, size and weight; nothing is ever drawn with it. Registered as "UIFont"
// with +systemFontOfSize:, +boldSystemFontOfSize:, pointSize, fontName.
#include "objc/objc.h"

#include <string>

namespace ui {

using objc::Id;
using objc::Ref;

class Font : public objc::Object {
public:
    static void registerClass();
    Font() = default;
    Font(double size, bool bold) : size_(size), bold_(bold) {}

    static Ref<Font> system(double size, bool bold);

    double pointSize() const { return size_; }
    bool isBold() const { return bold_; }
    // The platform's names for its system fonts.
    std::string fontName() const { return bold_ ? ".SFUI-Semibold" : ".SFUI-Regular"; }
    std::string description() const override;

private:
    double size_ = 17;
    bool bold_ = false;
};

} // namespace ui
