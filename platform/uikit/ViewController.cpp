/*
 * Makes a controller's view on first use and keeps the chain of presentations, in which presented_
 * owns the next controller up and presenting_ points back down without owning. present adds a link
 * once its checks have passed; dismiss and the destructor take links away and tell the controllers
 * above through didDismiss. Completions are queued on the main queue, so the caller's own code
 * goes on before they run.
 */
#include "ViewController.h"

#include "Screen.h"
#include "TraitCollection.h"
#include "View.h"

#include "foundation/Log.h"
#include "objc/Exception.h"
#include "foundation/RunLoop.h"

namespace ui {

namespace {
void later(Completion completion) {
    if (completion) ns::dispatchAsyncMain(std::move(completion));
}
} // namespace

ViewController::~ViewController() {
    // What this controller presented goes with it, finished like a dismissed chain.
    if (!presented_) return;
    // The back pointer is cleared first, so that no didDismiss override can reach this
    // half-destroyed controller through it.
    presented_->presenting_ = nullptr;
    for (ViewController* c = presented_.get(); c; c = c->presented_.get()) c->didDismiss();
}

Id ViewController::view() {
    if (!view_) {
        // A loadView override must set the view without reading it first: view_ is still empty
        // then, and the read would send loadView again. By viewDidLoad it is set, so reading it
        // there is fine.
        objc::send<void>(this, "loadView");
        if (!view_) loadDefaultView(); // a loadView that made nothing still leaves a view
        objc::send<void>(this, "viewDidLoad");
    }
    return view_;
}

void ViewController::setView(Id view) {
    // An object that is not a view is ignored, but none is accepted: it drops the view, and the
    // next request loads one and sends viewDidLoad again.
    if (view && !objc::cast<View>(view)) return;
    view_ = std::move(view);
}

void ViewController::loadDefaultView() {
    Ref<View> v = objc::make<View>();
    v->setFrame(Screen::main()->bounds());
    view_ = v;
}

Id ViewController::presentedViewController() const { return Id(presented_.get()); }
Id ViewController::presentingViewController() const { return Id(presenting_); }

ViewController* ViewController::chainRoot() noexcept {
    ViewController* c = this;
    while (c->presenting_) c = c->presenting_;
    return c;
}

bool ViewController::isInWindowHierarchy() noexcept {
    ViewController* root = chainRoot();
    // Reads view_ directly, because going through view() would load a view just to answer the
    // question.
    auto view = objc::cast<View>(root->view_);
    return view && view->window();
}

void ViewController::present(Id controller, bool animated, Completion completion) {
    Ref<ViewController> vc = objc::cast<ViewController>(controller);
    if (!vc || vc.get() == this) return;
    // A controller that takes part in a presentation (presented, presenting, or at the bottom of
    // this chain) is active: the platform raises rather than move it.
    if (vc->presenting_ || vc->presented_ || vc.get() == chainRoot())
        objc::Exception::raise(objc::NSInvalidArgumentException,
                               "Application tried to present modally an active controller " + vc->description() + ".");
    if (presented_) {
        ns::NSLog("Warning: Attempt to present %@ on %@ which is already presenting %@", Id(vc), Id(this),
                  Id(presented_));
        return;
    }
    if (!isInWindowHierarchy()) {
        ns::NSLog("Warning: Attempt to present %@ on %@ whose view is not in the window hierarchy!", Id(vc), Id(this));
        return;
    }
    vc->willBePresented(this);
    // This has to come before the next line, which moves vc away and leaves it empty.
    vc->presenting_ = this;
    presented_ = std::move(vc);
    later(std::move(completion));
}

void ViewController::dismiss(bool animated, Completion completion) {
    // With A presenting B and B presenting C, dismiss on A removes B and C, while on B or on C it
    // removes only C.
    ViewController* from = presented_ ? this : presenting_;
    if (!from) return;
    // Keep every controller of the dismissed part alive until the chain is consistent again.
    std::vector<Ref<ViewController>> gone;
    // The chain is collected in full before any link is cut, since the links are what the loop
    // follows.
    for (ViewController* c = from->presented_.get(); c; c = c->presented_.get()) gone.emplace_back(c);
    for (auto& c : gone) {
        c->presenting_ = nullptr;
        c->presented_ = nullptr;
    }
    from->presented_ = nullptr;
    // The links are already cut here, so an override finds the remaining controller free to
    // present again. A controller that dismisses itself may be held by gone alone, and is then
    // destroyed on return.
    for (auto& c : gone) c->didDismiss();
    later(std::move(completion));
}

void ViewController::registerClass() {
    using objc::Object;
    using objc::Sel;
    // loadView is bound to loadDefaultView, and the empty viewDidLoad gives view() something to
    // send to when a subclass defines none.
    objc::define<ViewController>("UIViewController", "UIResponder")
        .property<&ViewController::view, &ViewController::setView>("view")
        .method<&ViewController::isViewLoaded>("isViewLoaded")
        // Every view controller is drawn with the device's traits (no overrides here).
        .method("traitCollection", +[](Object*, Sel) -> Id { return TraitCollection::current(); })
        .method<&ViewController::loadDefaultView>("loadView")
        .method("viewDidLoad", +[](Object*, Sel) {})
        .method("viewWillAppear:", +[](Object*, Sel, bool) {})
        .method("viewDidAppear:", +[](Object*, Sel, bool) {})
        .property<&ViewController::title, &ViewController::setTitle>("title")
        .method<&ViewController::present>("presentViewController:animated:completion:")
        .method<&ViewController::presentedViewController>("presentedViewController")
        .method<&ViewController::presentingViewController>("presentingViewController")
        .method<&ViewController::dismiss>("dismissViewControllerAnimated:completion:")
        .method("popoverPresentationController", +[](Object*, Sel) -> Id { return nullptr; })
        .method<&ViewController::navigationItem>("navigationItem")
        .method<&ViewController::navigationController>("navigationController");
}

} // namespace ui
