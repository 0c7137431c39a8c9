#pragma once
// SBIconController: the home screen's controller, reached through the class-level
// sharedInstance; it holds the icon model and the icon manager. One per process, made by
// HomeScreen::start.
#include "IconManager.h"

namespace springboard {

class IconController : public objc::Object {
public:
    IconController() = default;
    IconController(Ref<IconModel> model, Ref<IconManager> manager)
        : model_(std::move(model)), manager_(std::move(manager)) {}

    static void registerClass();
    static Ref<IconController> shared();
    static void setShared(Ref<IconController> controller);

    Id model() const { return model_; }
    Id iconManager() const { return manager_; }
    const Ref<IconModel>& iconModel() const { return model_; }
    const Ref<IconManager>& manager() const { return manager_; }

private:
    Ref<IconModel> model_;
    Ref<IconManager> manager_;
};

} // namespace springboard
