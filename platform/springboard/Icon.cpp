/*
 * Answers an icon's display name and, below 14.0, the icon of the folder that holds it, which is
 * looked up from the current model's root on each call.
 */
#include "Icon.h"

#include "IconModel.h"
#include "RootFolder.h"

#include "foundation/String.h"

namespace springboard {

void Icon::registerClass(bool modern) {
    auto b = objc::define<Icon>("SBIcon", "NSObject").method<&Icon::displayName>("displayName");
    if (!modern) b.method<&Icon::parentFolderIcon>("parentFolderIcon");
}

Id Icon::displayName() const { return ns::str(name()); }

Id Icon::parentFolderIcon() const {
    IconModel* model = IconModel::current();
    if (!model) return nullptr;
    IconPlace place = model->root()->locate(this);
    return place ? place.folder->icon() : nullptr;
}

} // namespace springboard
