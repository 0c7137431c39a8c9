/*
 * Makes the list model known to the runtime, answering folder by selector.
 */
#include "IconListModel.h"

namespace springboard {

void IconListModel::registerClass() {
    objc::define<IconListModel>("SBIconListModel", "NSObject").method<&IconListModel::folder>("folder");
}

} // namespace springboard
