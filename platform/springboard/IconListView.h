#pragma once
// SBIconListView: the view showing one list of icons; icon views are its subviews, so an icon
// view's superview leads to the folder holding the icon.
#include "IconListModel.h"

#include "uikit/View.h"

namespace springboard {

class IconListView : public ui::View {
public:
    IconListView() = default;
    explicit IconListView(Ref<IconListModel> model) : model_(std::move(model)) {}

    static void registerClass();
    Id model() const { return model_; }

private:
    Ref<IconListModel> model_;
};

} // namespace springboard
