#pragma once
// _UIContextMenuActionView: one row of a context menu. Made with alloc then
// initWithTitle:subtitle:image:, which keeps the three values as given (the image may be any
// object or none) and returns the row itself.
#include "uikit/View.h"

namespace springboard {

using objc::Id;

class ContextMenuActionView : public ui::View {
public:
    static void registerClass();

    Id initWithTitle(Id title, Id subtitle, Id image);
    Id title() const { return title_; }
    Id subtitle() const { return subtitle_; }
    Id image() const { return image_; }

private:
    Id title_, subtitle_, image_;
};

} // namespace springboard
