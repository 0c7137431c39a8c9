#pragma once
// UIViewController: owns a view, made lazily on first request, and takes part in a chain of
// presentations. A presenting controller holds the controller it presents strongly; the link
// back (presentingViewController) is weak.
//
// Registered as "UIViewController" with: init/new, view, setView:, isViewLoaded, loadView,
// viewDidLoad, viewWillAppear:, viewDidAppear:, title, setTitle:,
// presentViewController:animated:completion:, presentedViewController,
// presentingViewController, dismissViewControllerAnimated:completion:.
//
// Main thread only. Presentation and dismissal change the chain at once; their completions run
// later, as a main-queue task, as after the platform's transition.
#include "Constants.h"
#include "Responder.h"

#include <vector>

namespace ui {

class View;

class ViewController : public Responder {
public:
    static void registerClass();
    ViewController() = default;
    ~ViewController() override;

    // The view, loaded on first request: sends loadView, then viewDidLoad (through the runtime,
    // so a subclass's versions run).
    Id view();
    void setView(Id view);
    bool isViewLoaded() const { return bool(view_); }
    // The default loadView: a plain view as large as the main screen.
    void loadDefaultView();

    Id title() const { return title_; }
    void setTitle(Id title) { title_ = std::move(title); }

    // Presents `controller` above this one. Refused (nothing happens, the completion does not
    // run) when `controller` is none or this one, and, with the platform's warning in the log,
    // when this controller already presents one or its view is in no window: the platform
    // refuses those too. A `controller` already active in a presentation (presented, presenting,
    // or the bottom of this chain) raises NSInvalidArgumentException ("Application tried to
    // present modally an active controller <controller>."), as on the platform; so does what the
    // presented controller itself refuses (see willBePresented).
    void present(Id controller, bool animated, Completion completion);
    // None at the top of a chain.
    Id presentedViewController() const;
    Id presentingViewController() const;
    // Sent to a controller that presents: dismisses what it presents and everything above. Sent
    // to the top of a chain: dismisses that controller itself. Otherwise nothing happens and
    // the completion does not run.
    void dismiss(bool animated, Completion completion);

    ViewController* presentedController() const noexcept { return presented_.get(); }
    ViewController* presentingController() const noexcept { return presenting_; }
    // The controller at the bottom of this one's chain (itself when nothing presents it).
    ViewController* chainRoot() noexcept;
    // Whether this controller's chain stands in a window: the bottom controller's view is in one.
    bool isInWindowHierarchy() noexcept;

    // The item the navigation bar shows for this controller, made on first request, and the
    // navigation controller whose stack holds it (weak; none outside a stack). See
    // NavigationController.h.
    Id navigationItem();
    Id navigationController() const;
    void setNavigationControllerLink(ViewController* navigation) noexcept { navigation_ = navigation; }

protected:
    // Called on the controller about to be presented, before anything changes; it may raise to
    // refuse the presentation as the platform would. Default: nothing.
    virtual void willBePresented(ViewController* presenter) {}
    // Called once on each controller that a dismissal removes from a chain, after the chain has
    // been unlinked, and on each controller above one that is destroyed. Default: nothing.
    virtual void didDismiss() {}

private:
    Id view_;
    Id title_;
    Ref<ViewController> presented_;
    ViewController* presenting_ = nullptr; // weak
    Id navigationItem_;
    ViewController* navigation_ = nullptr; // weak
};

} // namespace ui
