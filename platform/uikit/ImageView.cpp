/*
 * Registers a view class whose init message stores the image through the property's own setter and
 * answers the receiver itself, not a copy.
 */
#include "ImageView.h"

namespace ui {

void ImageView::registerClass() {
    objc::define<ImageView>("UIImageView", "UIView")
        .method("initWithImage:", +[](objc::Object* o, objc::Sel, Id image) -> Id {
            objc::self<ImageView>(o)->setImage(std::move(image));
            return Id(o);
        })
        .property<&ImageView::image, &ImageView::setImage>("image")
        .property<&ImageView::contentMode, &ImageView::setContentMode>("contentMode");
}

} // namespace ui
