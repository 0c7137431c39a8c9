#include "Application.h"
#include "Color.h"
#include "Screen.h"
#include "ViewController.h"
#include "Window.h"

#include "foundation/Array.h"
#include "foundation/RunLoop.h"
#include "objc/Exception.h"

#include <gtest/gtest.h>

#include <utility>

using namespace ui;
using objc::send;

namespace {

Id newObject(const char* cls) { return send<Id>(objc::getClass(cls), "new"); }

// The caller gets a hidden window and must keep the returned reference, as the application does
// not hold it.
Id window(double level) {
    Id w = send<Id>(send<Id>(objc::getClass("UIWindow"), "alloc"), "initWithFrame:", Screen::main()->bounds());
    send<void>(w, "setWindowLevel:", level);
    return w;
}

class Windows : public ::testing::Test {
protected:
    void TearDown() override {
        Application::shared()->hideAllWindows();
        // The counting completions capture test locals by reference, so the tests that use them
        // drain the queue before they end; this drain takes whatever else is left.
        ns::RunLoop::main().drain();
    }
    Id app() { return send<Id>(objc::getClass("UIApplication"), "sharedApplication"); }
    // Raw pointers let the order be compared by identity and add nothing to the retain counts the
    // tests check.
    std::vector<Window*> visible() {
        std::vector<Window*> out;
        for (auto& w : Application::shared()->visibleWindows()) out.push_back(w.get());
        return out;
    }
};

TEST_F(Windows, VisibleWindowsAreOrderedByLevelAndOnScreenOnlyWhileHeld) {
    Id a = window(UIWindowLevelAlert), n = window(UIWindowLevelNormal), s = window(UIWindowLevelStatusBar),
       n2 = window(UIWindowLevelNormal);
    EXPECT_TRUE(send<bool>(a, "isHidden")) << "a window starts hidden";
    EXPECT_TRUE(visible().empty());
    // The windows are shown in an order that differs from their levels, so the expected list can't
    // come from plain insertion order.
    for (const Id& w : {a, n, s, n2}) send<void>(w, "setHidden:", false);
    auto* alert = static_cast<Window*>(a.get());
    auto* normal = static_cast<Window*>(n.get());
    auto* status = static_cast<Window*>(s.get());
    auto* second = static_cast<Window*>(n2.get());
    // Lowest level first; the two windows of equal level stay in the order in which they were
    // shown.
    EXPECT_EQ(visible(), (std::vector<Window*>{normal, second, status, alert}));
    // The level changes while the window is visible, and the order has to follow without hiding
    // and showing it again.
    send<void>(s, "setWindowLevel:", -1.0);
    EXPECT_EQ(visible(), (std::vector<Window*>{status, normal, second, alert}));
    EXPECT_EQ(objc::cast<ns::Array>(send<Id>(app(), "windows"))->count(), 4u);
    EXPECT_EQ(a->retainCount(), 1) << "the application holds no window";

    send<void>(a, "makeKeyAndVisible");
    // This drops the last reference and runs the window's destructor, so the raw pointer alert
    // must not be used from here on.
    a = nullptr; // visible, but nobody holds it: it is gone, and key status goes back
    EXPECT_EQ(visible(), (std::vector<Window*>{status, normal, second}));
    // The other windows were shown with setHidden:, which does not make a window key, so there is
    // no earlier key window to go back to.
    EXPECT_EQ(send<Id>(app(), "keyWindow"), nullptr);
    send<void>(n, "setHidden:", true);
    EXPECT_EQ(visible(), (std::vector<Window*>{status, second}));
}

TEST_F(Windows, KeyStatusReturnsToTheMostRecentVisibleKeyWindow) {
    Id home = window(UIWindowLevelNormal), a = window(2001), b = window(2001);
    EXPECT_EQ(send<Id>(app(), "keyWindow"), nullptr);
    send<void>(home, "makeKeyAndVisible");
    EXPECT_TRUE(send<bool>(home, "isKeyWindow"));
    EXPECT_FALSE(send<bool>(home, "isHidden"));
    // Together with home this builds a history of key windows, home, a, b, which the steps below
    // unwind.
    send<void>(a, "makeKeyAndVisible");
    send<void>(b, "makeKeyAndVisible");
    EXPECT_EQ(send<Id>(app(), "keyWindow"), b);
    EXPECT_FALSE(send<bool>(home, "isKeyWindow"));

    send<void>(a, "setHidden:", true); // not key: nothing changes
    EXPECT_EQ(send<Id>(app(), "keyWindow"), b);
    send<void>(b, "setHidden:", true); // a is hidden, so key goes back past it
    EXPECT_EQ(send<Id>(app(), "keyWindow"), home);

    send<void>(a, "makeKeyWindow"); // a hidden window cannot become key
    EXPECT_EQ(send<Id>(app(), "keyWindow"), home);
    // The last visible window goes, so no window is left to take key status.
    send<void>(home, "setHidden:", true);
    EXPECT_EQ(send<Id>(app(), "keyWindow"), nullptr);
}

TEST_F(Windows, RootControllerViewFillsTheWindow) {
    Id w = window(0), vc = newObject("UIViewController");
    EXPECT_FALSE(send<bool>(vc, "isViewLoaded"));
    // Sends view to the controller, which loads it, then sizes it and adds it to the window.
    send<void>(w, "setRootViewController:", vc);
    EXPECT_EQ(send<Id>(w, "rootViewController"), vc);
    Id v = send<Id>(vc, "view");
    EXPECT_EQ(send<Id>(v, "superview"), w);
    EXPECT_EQ(send<Id>(v, "window"), w);
    // The view takes the window's bounds, and the window was made with the screen's, hence 390 by
    // 844 at origin zero.
    EXPECT_EQ(send<CGRect>(v, "frame"), CGRectMake(0, 0, 390, 844));
    EXPECT_EQ(send<Id>(vc, "view"), v) << "the view is made once";
    // Setting none takes the old controller's view out of the window; v still holds the view, so
    // it can be asked for its superview afterwards.
    send<void>(w, "setRootViewController:", Id());
    EXPECT_EQ(send<Id>(v, "superview"), nullptr);
}

TEST_F(Windows, ScreenAndColors) {
    Id screen = send<Id>(objc::getClass("UIScreen"), "mainScreen");
    EXPECT_EQ(screen, send<Id>(objc::getClass("UIScreen"), "mainScreen"));
    EXPECT_EQ(send<CGRect>(screen, "bounds"), CGRectMake(0, 0, 390, 844));
    EXPECT_EQ(send<double>(screen, "scale"), 3.0);

    struct Case { Id color; double r, g, b, a; };
    objc::Class* cls = objc::getClass("UIColor");
    for (const Case& c : {Case{send<Id>(cls, "clearColor"), 0, 0, 0, 0}, Case{send<Id>(cls, "blackColor"), 0, 0, 0, 1},
                          Case{send<Id>(cls, "whiteColor"), 1, 1, 1, 1},
                          Case{send<Id>(cls, "colorWithWhite:alpha:", 0.25, 0.5), 0.25, 0.25, 0.25, 0.5},
                          Case{send<Id>(cls, "colorWithRed:green:blue:alpha:", 0.573, 0.212, 0.443, 1.0), 0.573, 0.212,
                               0.443, 1}}) {
        // No expected component is negative, so one that the call leaves unwritten fails the
        // comparison.
        double r = -1, g = -1, b = -1, a = -1;
        ASSERT_TRUE(send<bool>(c.color, "getRed:green:blue:alpha:", &r, &g, &b, &a));
        // The comparison is exact: components must come back as they went in, and a white of 0.25
        // must fill red, green and blue alike.
        EXPECT_EQ((std::vector<double>{r, g, b, a}), (std::vector<double>{c.r, c.g, c.b, c.a})) << c.color->description();
    }
    double a = -1;
    EXPECT_TRUE(send<bool>(send<Id>(cls, "whiteColor"), "getRed:green:blue:alpha:", (double*)nullptr, (double*)nullptr,
                           (double*)nullptr, &a))
        << "absent out-parameters are skipped";
    EXPECT_EQ(a, 1.0);
}

// Presentations start from a controller whose view stands in a window.
class Presentation : public Windows {
protected:
    Id windowed() {
        Id w = window(UIWindowLevelNormal), vc = newObject("UIViewController");
        send<void>(w, "setRootViewController:", vc);
        send<void>(w, "setHidden:", false);
        // Without this reference the window would be destroyed on return, and its root
        // controller's view would then stand in no window.
        windows_.push_back(w);
        return vc;
    }
    std::vector<Id> windows_;
};


TEST_F(Presentation, ChainsPresentAndDismiss) {
    Id root = windowed(), a = newObject("UIViewController"), b = newObject("UIViewController");
    int completions = 0;
    Completion count = [&] { ++completions; };
    send<void>(root, "presentViewController:animated:completion:", a, true, count);
    send<void>(a, "presentViewController:animated:completion:", b, false, count);
    EXPECT_EQ(send<Id>(root, "presentedViewController"), a);
    EXPECT_EQ(send<Id>(b, "presentingViewController"), a);
    EXPECT_EQ(send<Id>(b, "presentedViewController"), nullptr) << "the top of a chain presents nothing";
    EXPECT_EQ(send<Id>(root, "presentingViewController"), nullptr);
    EXPECT_EQ(completions, 0) << "completions run later, on the main queue";
    ns::RunLoop::main().drain();
    EXPECT_EQ(completions, 2);

    // Refused presentations leave the chain as it is and never complete.
    Id c = newObject("UIViewController");
    send<void>(root, "presentViewController:animated:completion:", c, true, count); // root already presents
    // An active controller (presented elsewhere, or below in the same chain) raises instead.
    for (auto [presenter, presented] : {std::pair{c, b}, std::pair{b, root}, std::pair{b, a}}) {
        try {
            send<void>(presenter, "presentViewController:animated:completion:", presented, true, count);
            ADD_FAILURE() << "presenting an active controller raised nothing";
        } catch (const objc::Exception& e) {
            EXPECT_EQ(e.name(), "NSInvalidArgumentException");
            EXPECT_EQ(e.reason().rfind("Application tried to present modally an active controller <", 0), 0u) << e.reason();
        }
    }
    send<void>(c, "presentViewController:animated:completion:", c, true, count);
    send<void>(c, "presentViewController:animated:completion:", Id(), true, count);
    ns::RunLoop::main().drain();
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(send<Id>(c, "presentingViewController"), nullptr);
    EXPECT_EQ(send<Id>(b, "presentedViewController"), nullptr);

    // The top dismisses itself; a presenter dismisses everything above it.
    send<void>(b, "dismissViewControllerAnimated:completion:", true, count);
    EXPECT_EQ(send<Id>(a, "presentedViewController"), nullptr);
    EXPECT_EQ(send<Id>(b, "presentingViewController"), nullptr);
    send<void>(a, "presentViewController:animated:completion:", b, false, Completion());
    send<void>(root, "dismissViewControllerAnimated:completion:", false, count);
    for (const Id& x : {root, a, b}) {
        EXPECT_EQ(send<Id>(x, "presentedViewController"), nullptr);
        EXPECT_EQ(send<Id>(x, "presentingViewController"), nullptr);
    }
    send<void>(root, "dismissViewControllerAnimated:completion:", false, count); // nothing to dismiss
    ns::RunLoop::main().drain();
    EXPECT_EQ(completions, 4);
}

TEST_F(Presentation, PresentedControllersAreOwnedByTheirPresenter) {
    Id top = newObject("UIViewController");
    {
        Id root = windowed();
        send<void>(root, "presentViewController:animated:completion:", top, false, Completion());
        // One reference is the local variable, the other the presenter's.
        EXPECT_EQ(top->retainCount(), 2);
        // The local root still holds the controller here. It goes at the end of the block, where
        // its destructor clears top's back link and its reference to top is released.
        windows_.clear(); // the window, and with it its root controller
    }
    EXPECT_EQ(top->retainCount(), 1);
    EXPECT_EQ(send<Id>(top, "presentingViewController"), nullptr);
}

TEST_F(Presentation, FromAControllerInNoWindowItWarnsAndShowsNothing) {
    Id loose = newObject("UIViewController"), hidden = windowed(), top = newObject("UIViewController");
    // Loads the view, so the refusal below comes from the missing window and not from a missing
    // view.
    send<Id>(loose, "view");
    int completions = 0;
    testing::internal::CaptureStderr();
    send<void>(loose, "presentViewController:animated:completion:", top, true, Completion([&] { ++completions; }));
    const std::string log = testing::internal::GetCapturedStderr();
    // The message is matched in two pieces, around the descriptions of the objects.
    EXPECT_NE(log.find("Warning: Attempt to present <UIViewController: "), std::string::npos) << log;
    EXPECT_NE(log.find("whose view is not in the window hierarchy!"), std::string::npos) << log;
    EXPECT_EQ(send<Id>(loose, "presentedViewController"), nullptr);
    EXPECT_EQ(send<Id>(top, "presentingViewController"), nullptr);

    // A hidden window still holds its views: presenting there is no error.
    send<void>(windows_.back(), "setHidden:", true);
    // The check asks whether a window stands at the root of the view's tree, not whether that
    // window is visible. The same top can be used again because the refusal left it unlinked.
    send<void>(hidden, "presentViewController:animated:completion:", top, true, Completion([&] { ++completions; }));
    EXPECT_EQ(send<Id>(hidden, "presentedViewController"), top);
    ns::RunLoop::main().drain();
    // The one completion is from the second call; the refused one was dropped.
    EXPECT_EQ(completions, 1);
}

TEST_F(Presentation, ADismissalHidesNoWindow) {
    Id home = window(UIWindowLevelNormal), homeRoot = newObject("UIViewController");
    send<void>(home, "setRootViewController:", homeRoot);
    send<void>(home, "makeKeyAndVisible");
    // A level above the alert level puts the overlay after home in the visible list, which runs
    // from the lowest to the highest.
    Id overlay = window(UIWindowLevelAlert + 1), overlayRoot = newObject("UIViewController");
    send<void>(overlay, "setRootViewController:", overlayRoot);
    send<void>(overlay, "makeKeyAndVisible");
    Id sheet = newObject("UIViewController");
    send<void>(overlayRoot, "presentViewController:animated:completion:", sheet, true, Completion());
    // Sent to the top of the chain, so the sheet removes itself and overlayRoot stays as the
    // window's root controller.
    send<void>(sheet, "dismissViewControllerAnimated:completion:", true, Completion());
    ns::RunLoop::main().drain();
    EXPECT_EQ(send<Id>(overlayRoot, "presentedViewController"), nullptr);
    EXPECT_EQ(visible(), (std::vector<Window*>{static_cast<Window*>(home.get()), static_cast<Window*>(overlay.get())}))
        << "the emptied overlay stays above everything";
    EXPECT_TRUE(send<bool>(overlay, "isKeyWindow"));

    send<void>(overlay, "setHidden:", true); // its owner's duty
    // home was key before the overlay and is still visible, so hiding the overlay hands key status
    // back to it.
    EXPECT_TRUE(send<bool>(home, "isKeyWindow"));
    // The overlay's last reference goes, and with the window its reference to the root controller,
    // which leaves the local one.
    overlay = nullptr;
    EXPECT_EQ(overlayRoot->retainCount(), 1) << "the window let its root controller go";
    EXPECT_EQ(visible(), std::vector<Window*>{static_cast<Window*>(home.get())});
}

} // namespace
