// Recorded layout constraints and the navigation stack.
#include "LayoutConstraint.h"
#include "NavigationController.h"

#include "foundation/Array.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

// Follows one constraint from its anchors through activation and back, beside two pairs that
// cannot be joined: edges on different axes, and views in separate trees.
TEST(LayoutConstraint, ActivationHandsTheConstraintToTheCommonAncestor) {
    Ref<View> parent = objc::make<View>();
    Ref<View> child = objc::make<View>();
    Ref<View> stranger = objc::make<View>();
    parent->addSubview(child);
    Id c = objc::send<Id>(objc::send<Id>(child, "topAnchor"), "constraintEqualToAnchor:constant:",
                          objc::send<Id>(parent, "topAnchor"), 7.0);
    Id crossAxis = objc::send<Id>(objc::send<Id>(child, "topAnchor"), "constraintEqualToAnchor:",
                                  objc::send<Id>(parent, "leadingAnchor"));
    EXPECT_FALSE(crossAxis) << "a vertical edge never equals a horizontal one";
    // Both edges are vertical, so a constraint is made here; only activation finds that the views
    // share no ancestor.
    Id apart = objc::send<Id>(objc::send<Id>(child, "bottomAnchor"), "constraintEqualToAnchor:",
                              objc::send<Id>(stranger, "bottomAnchor"));
    // The list mixes a constraint that can be activated with one that cannot, which shows that the
    // refusal of one does not stop the other.
    objc::send<void>(objc::getClass("NSLayoutConstraint"), "activateConstraints:", Id(ns::array({c, apart})));

    auto made = objc::cast<LayoutConstraint>(c);
    EXPECT_TRUE(made->isActive());
    EXPECT_EQ(made->holder(), parent.get());
    EXPECT_EQ(made->constant(), 7.0);
    EXPECT_EQ(made->firstView(), child.get());
    // The parent is itself the nearest common ancestor of child and parent, so it holds c and
    // nothing else.
    EXPECT_EQ(parent->heldConstraints().size(), 1u);
    EXPECT_FALSE(objc::cast<LayoutConstraint>(apart)->isActive()) << "views in no common tree";

    objc::send<void>(objc::getClass("NSLayoutConstraint"), "deactivateConstraints:", Id(ns::array({c})));
    EXPECT_TRUE(parent->heldConstraints().empty());
    // While active, the parent was second view and holder at once and so was kept as a plain
    // pointer; detaching must restore it.
    EXPECT_EQ(made->secondView(), parent.get()) << "held strongly again once inactive";
}

// Nests one navigation controller in another and checks the links, the refused push and the pop
// that stops at the root.
TEST(NavigationController, StackLinksAndAppearance) {
    Ref<NavigationController> outer = objc::make<NavigationController>();
    Ref<NavigationController> inner = objc::make<NavigationController>();
    Ref<ViewController> a = objc::make<ViewController>();
    Ref<ViewController> b = objc::make<ViewController>();
    outer->push(inner, false);
    inner->push(a, false);
    inner->push(b, true);
    inner->push(b, true); // already on a stack: refused
    EXPECT_EQ(inner->stack().size(), 2u);
    // Two steps up from b: first inner, then outer, because inner sits on outer's stack.
    EXPECT_EQ(objc::send<Id>(objc::send<Id>(b, "navigationController"), "navigationController"), Id(outer));
    EXPECT_TRUE(b->isViewLoaded()) << "a pushed controller's view is loaded";
    EXPECT_EQ(inner->pop(true), Id(b));
    EXPECT_FALSE(b->navigationController());
    // Only a is left after b was popped, so the stack is below two and pop gives none.
    EXPECT_FALSE(inner->pop(true)) << "the root stays";
    EXPECT_EQ(objc::send<Id>(a, "navigationItem"), objc::send<Id>(a, "navigationItem")) << "one item per controller";
}

} // namespace
} // namespace ui
