#include "View.h"

#include "foundation/Array.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ui;
using objc::send;

namespace {

Ref<View> view() { return objc::make<View>(); }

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
    p2->addSubview(child);
    EXPECT_TRUE(p1->subviewList().empty());
    EXPECT_EQ(child->superview(), p2);
}

TEST(View, SuperviewIsWeakAndSubviewsAreOwned) {
    auto child = view();
    {
        auto parent = view();
        parent->addSubview(child);
        EXPECT_EQ(child->retainCount(), 2);
        EXPECT_EQ(parent->retainCount(), 1) << "the child must not keep its superview alive";
    }
    EXPECT_EQ(child->superview(), nullptr);
    EXPECT_EQ(child->retainCount(), 1);
}

TEST(View, CyclesAndNoneAreRefused) {
    auto root = view(), mid = view(), leaf = view();
    root->addSubview(mid);
    mid->addSubview(leaf);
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
        v->setAlpha(1);
        send<void>(v, "setAlpha:", c.in);
        EXPECT_EQ(send<double>(v, "alpha"), c.out) << c.in;
    }
    send<void>(v, "setHidden:", true);
    EXPECT_TRUE(send<bool>(v, "isHidden"));
    Id color = ns::array();
    send<void>(v, "setBackgroundColor:", color);
    EXPECT_EQ(send<Id>(v, "backgroundColor"), color);
    EXPECT_EQ(send<Id>(v, "window"), nullptr);
}

} // namespace
