/*
 * Makes the list view known to the runtime, answering model by selector.
 */
#include "IconListView.h"

namespace springboard {

void IconListView::registerClass() {
    objc::define<IconListView>("SBIconListView", "UIView").method<&IconListView::model>("model");
}

} // namespace springboard
