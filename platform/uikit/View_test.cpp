/*
 * Tests the view tree, its ownership, its simple properties and its coordinate conversions. Calls
 * go partly through runtime messages, which exercises the registered selectors, and partly
 * straight to the C++ methods. The tree tests read the links from both ends, superview and
 * subviews. The conversion test builds two windows and a loose view, then runs a table of
 * rectangles through them forwards and back.
 */
#include "View.h"
#include "ViewController.h"
#include "Window.h"

#include "foundation/Array.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ui;
using objc::send;

namespace {

Ref<View> view() { return objc::make<View>(); }

// The argument must be an array: the cast's result is used without a check.
size_t count(const Id& arr) { return objc::cast<ns::Array>(arr)->count(); }

TEST(View, TreeThroughMessages) {
    Id parent = send<Id>(objc::getClass("UIView"), "new");
    ASSERT_TRUE(objc::isKindOf(parent, "UIResponder"));
    auto a = view(), b = view();
    send<void>(parent, "addSubview:", a);
    send<void>(parent, "addSubview:", b);
    EXPECT_EQ(send<Id>(a, "superview"), parent);
    Id subs = send<Id>(parent, "subviews");
    ASSERT_EQ(count(subs), 2u);
    // Subviews are appended when added, so the last index is the top of the stack.
    EXPECT_EQ(objc::cast<ns::Array>(subs)->objectAt(1), b);

    send<void>(parent, "addSubview:", a); // already a subview: moves to the top
    EXPECT_EQ(objc::cast<ns::Array>(send<Id>(parent, "subviews"))->objectAt(1), a);
    EXPECT_EQ(count(subs), 2u) << "subviews hands out a snapshot";

    send<void>(a, "removeFromSuperview");
    EXPECT_EQ(send<Id>(a, "superview"), nullptr);
    EXPECT_EQ(count(send<Id>(parent, "subviews")), 1u);
    send<void>(a, "removeFromSuperview"); // twice is harmless
}

TEST(View, MovingToAnotherSuperviewLeavesTheOld) {
    auto p1 = view(), p2 = view(), child = view();
    p1->addSubview(child);
    // No removal from p1 is asked for; adding to p2 has to do it.
    p2->addSubview(child);
    EXPECT_TRUE(p1->subviewList().empty());
    EXPECT_EQ(child->superview(), p2);
}

TEST(View, SuperviewIsWeakAndSubviewsAreOwned) {
    auto child = view();
    {
        auto parent = view();
        parent->addSubview(child);
        // One reference is the local variable, the other the parent's list. The list's one goes
        // when the parent is destroyed at the end of the block.
        EXPECT_EQ(child->retainCount(), 2);
        EXPECT_EQ(parent->retainCount(), 1) << "the child must not keep its superview alive";
    }
    // Holds because the parent's destructor clears the back pointer of each subview it still has.
    EXPECT_EQ(child->superview(), nullptr);
    EXPECT_EQ(child->retainCount(), 1);
}

TEST(View, CyclesAndNoneAreRefused) {
    auto root = view(), mid = view(), leaf = view();
    root->addSubview(mid);
    mid->addSubview(leaf);
    // Root is two levels above leaf, so the check has to climb past mid to find the cycle, not
    // just compare direct superviews.
    leaf->addSubview(root);
    mid->addSubview(mid);
    root->addSubview(Id());
    EXPECT_EQ(root->superview(), nullptr);
    EXPECT_EQ(mid->superview(), root);
    EXPECT_TRUE(leaf->subviewList().empty());
    EXPECT_EQ(leaf->rootView(), root.get());
}

TEST(View, GeometryAndAppearance) {
    auto v = view();
    send<void>(v, "setFrame:", CGRectMake(10, 20, 300, 40));
    EXPECT_EQ(send<CGRect>(v, "frame"), CGRectMake(10, 20, 300, 40));
    EXPECT_EQ(send<CGRect>(v, "bounds"), CGRectMake(0, 0, 300, 40));

    struct Case { double in, out; };
    for (Case c : {Case{0.5, 0.5}, Case{-1, 0}, Case{7, 1}, Case{NAN, 1}}) {
        // Each case starts from 1, so the NaN case shows that the former value stays and does not
        // depend on what the case before it left.
        v->setAlpha(1);
        send<void>(v, "setAlpha:", c.in);
        EXPECT_EQ(send<double>(v, "alpha"), c.out) << c.in;
    }
    send<void>(v, "setHidden:", true);
    EXPECT_TRUE(send<bool>(v, "isHidden"));
    // An array serves as the colour because the setter stores any object without looking at its
    // type.
    Id color = ns::array();
    send<void>(v, "setBackgroundColor:", color);
    EXPECT_EQ(send<Id>(v, "backgroundColor"), color);
    // The view is its own root and is not a UIWindow, so it has no window.
    EXPECT_EQ(send<Id>(v, "window"), nullptr);
}

// A window away from the screen's origin holding a list at (20, 100) with an icon at (107, 93)
// in it, and a second window: rectangles travel between them as the platform converts them.
TEST(View, ConvertsBetweenViewsWindowsAndTheScreen) {
    auto window = objc::make<Window>();
    // The origin is off zero so that window coordinates and screen coordinates give different
    // numbers; with (0, 0) a mix-up of the two would pass unnoticed.
    window->setFrame(CGRectMake(0, 40, 390, 804));
    auto list = view(), icon = view(), label = view();
    list->setFrame(CGRectMake(20, 100, 350, 560));
    icon->setFrame(CGRectMake(107, 93, 76, 93));
    label->setFrame(CGRectMake(0, 65, 76, 14));
    window->addSubview(list);
    list->addSubview(icon);
    icon->addSubview(label);
    auto other = objc::make<Window>();
    other->setFrame(CGRectMake(10, 0, 300, 300));
    auto inOther = view();
    inOther->setFrame(CGRectMake(5, 5, 50, 50));
    other->addSubview(inOther);
    auto loose = view(); // in no tree
    loose->setFrame(CGRectMake(3, 4, 10, 10));

    const CGRect bounds = CGRectMake(0, 0, 76, 93);
    struct Case { const char* what; const View* from; CGRect rect; const View* to; CGRect expected; };
    // The sibling case can be traced by hand: the icon stands at (20 + 107, 100 + 93) = (127, 193)
    // in its window and at (127, 233) on the screen, inOther at (5 + 10, 5 + 0) = (15, 5), and the
    // difference is (112, 228). For the label in the list, (107, 65 + 93) = (107, 158) plus the
    // rectangle's (2, 1) gives (109, 159).
    for (const Case& c : {
             Case{"to the window (none)", icon.get(), bounds, nullptr, CGRectMake(127, 193, 76, 93)},
             Case{"to the window itself", icon.get(), bounds, window.get(), CGRectMake(127, 193, 76, 93)},
             Case{"a sub-rectangle, two levels up", label.get(), CGRectMake(2, 1, 10, 10), list.get(), CGRectMake(109, 159, 10, 10)},
             Case{"down into a subview", window.get(), CGRectMake(127, 193, 1, 1), icon.get(), CGRectMake(0, 0, 1, 1)},
             Case{"between siblings' trees, through the screen", icon.get(), bounds, inOther.get(), CGRectMake(112, 228, 76, 93)},
             Case{"a view in no tree, to none: its own root", loose.get(), bounds, nullptr, bounds},
         }) {
        EXPECT_EQ(c.from->convertRect(c.rect, c.to), c.expected) << c.what;
        if (c.to) {
            // convertRectFrom swaps the two views and uses the forward conversion, so this checks
            // that the offsets cancel exactly.
            EXPECT_EQ(c.from->convertRectFrom(c.expected, c.to), c.rect) << c.what << ", back";
        }
    }
    EXPECT_EQ(icon->rectOnScreen(bounds), CGRectMake(127, 233, 76, 93)) << "the window stands 40 points down";
    // A window is its own root and its offset to itself is zero, so the point comes back
    // unchanged, without the window's 40 points.
    EXPECT_EQ(window->convertPointFrom(CGPoint{127, 193}, nullptr), (CGPoint{127, 193}));
    EXPECT_EQ(icon->convertPointFrom(CGPoint{127, 193}, nullptr), (CGPoint{0, 0}));

    // Through messages, as a caller on the platform converts.
    EXPECT_EQ(send<CGRect>(icon, "convertRect:toView:", bounds, Id()), CGRectMake(127, 193, 76, 93));
    EXPECT_EQ(send<CGRect>(list, "convertRect:fromView:", bounds, Id(icon)), CGRectMake(107, 93, 76, 93));
    // The label's offset to the window is (0 + 107 + 20, 65 + 93 + 100) = (127, 258).
    EXPECT_EQ(send<CGPoint>(label, "convertPoint:toView:", CGPoint{0, 0}, Id(window)), (CGPoint{127, 258}));
    EXPECT_EQ(send<CGPoint>(window, "convertPoint:fromView:", CGPoint{0, 0}, Id(label)), (CGPoint{127, 258}));
}

} // namespace
