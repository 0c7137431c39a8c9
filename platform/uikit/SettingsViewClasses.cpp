// Registers the views, controls, tables, navigation and layout classes that settings panes use.
// Called from UIKitClasses.cpp once "UIView" and "UIViewController" exist, so registration does
// not depend on the order of static initialisers.
#include "Animation.h"
#include "BarButtonItem.h"
#include "Control.h"
#include "Font.h"
#include "ImageView.h"
#include "IndexPath.h"
#include "Label.h"
#include "LayoutConstraint.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "TableView.h"
#include "TableViewCell.h"

#include "foundation/Array.h"
#include "foundation/String.h"

namespace ui {

namespace {
using objc::Object;
using objc::Sel;

using objc::self;

// Makes a new anchor object on each call, from a counted reference to the view and the edge asked
// for. Reading topAnchor twice therefore gives two objects for the same edge, and code that
// compares anchors cannot go by identity.
Id anchor(Object* o, LayoutAttribute a) { return objc::make<LayoutAnchor>(Ref<View>(self<View>(o)), a); }

// Serves both class methods of NSLayoutConstraint. An argument that is not an array does nothing,
// and elements that are not constraints are passed over while the rest are still switched.
void setActive(Id list, bool active) {
    auto a = objc::cast<ns::Array>(list);
    if (!a) return;
    for (const Id& c : a->items())
        if (auto constraint = objc::cast<LayoutConstraint>(c)) constraint->setActive(active);
}
} // namespace

// Parents are registered ahead of the classes that name them: UIControl before UISwitch,
// UIScrollView before UITableView. Keep to that order when adding a class. Label brings its own
// registration, and the rest are spelled out here.
void registerSettingsViewClasses() {
    using objc::define;
    // A property binds a getter and a setter. The setter's selector comes from the first name
    // (userInteractionEnabled gives setUserInteractionEnabled:), and a second name, where there is
    // one, is the getter's "is" form. Lambdas take the receiver, the selector and then the
    // message's own arguments; the unary plus turns them into plain function pointers, so they
    // cannot capture anything.
    objc::extend("UIView")
        .property<&View::isUserInteractionEnabled, &View::setUserInteractionEnabled>(
            "userInteractionEnabled", "isUserInteractionEnabled")
        .property<&View::translatesAutoresizingMaskIntoConstraints, &View::setTranslatesAutoresizingMaskIntoConstraints>(
            "translatesAutoresizingMaskIntoConstraints")
        .method("topAnchor", +[](Object* o, Sel) { return anchor(o, LayoutAttribute::Top); })
        .method("bottomAnchor", +[](Object* o, Sel) { return anchor(o, LayoutAttribute::Bottom); })
        .method("leadingAnchor", +[](Object* o, Sel) { return anchor(o, LayoutAttribute::Leading); })
        .method("trailingAnchor", +[](Object* o, Sel) { return anchor(o, LayoutAttribute::Trailing); })
        .method("constraints", +[](Object* o, Sel) -> Id { return ns::array(self<View>(o)->heldConstraints()); })
        .classMethod("animateWithDuration:animations:",
                     +[](Object*, Sel, double duration, Completion animations) { Animation::animate(duration, animations); })
        .classMethod("animateWithDuration:animations:completion:",
                     +[](Object*, Sel, double duration, Completion animations, Completion completion) {
                         // The completion is moved because it is not used again here; the shorter
                         // selector above passes none at all.
                         Animation::animate(duration, animations, std::move(completion));
                     });

    // These go on the base controller class, so UINavigationController, defined further down as
    // its subclass, answers them too. Both are read-only from messages.
    objc::extend("UIViewController")
        .method<&ViewController::navigationItem>("navigationItem")
        .method<&ViewController::navigationController>("navigationController");

    // The selector without a constant is the same constraint with a constant of 0, so both forms
    // end in constraintEqualTo. That member is bound directly to the longer selector, so its
    // parameters have to stay in the order of the message: other anchor, then constant.
    define<LayoutAnchor>("NSLayoutAnchor", "NSObject")
        .method("constraintEqualToAnchor:",
                +[](Object* o, Sel, Id other) { return self<LayoutAnchor>(o)->constraintEqualTo(other, 0); })
        .method<&LayoutAnchor::constraintEqualTo>("constraintEqualToAnchor:constant:");
    // The two class methods differ just in the flag they hand to the setActive helper above, which
    // reaches the same LayoutConstraint::setActive as the "active" property. Items and attributes
    // have no setter here; the constant and the active state are what a message can change
    // afterwards.
    define<LayoutConstraint>("NSLayoutConstraint", "NSObject")
        .classMethod("activateConstraints:", +[](Object*, Sel, Id list) { setActive(list, true); })
        .classMethod("deactivateConstraints:", +[](Object*, Sel, Id list) { setActive(list, false); })
        .method<&LayoutConstraint::firstView>("firstItem")
        .method<&LayoutConstraint::secondView>("secondItem")
        .method<&LayoutConstraint::firstAttribute>("firstAttribute")
        .method<&LayoutConstraint::secondAttribute>("secondAttribute")
        .property<&LayoutConstraint::constant, &LayoutConstraint::setConstant>("constant")
        .property<&LayoutConstraint::isActive, &LayoutConstraint::setActive>("active", "isActive");

    // Both constructors share Font::system, with the second argument choosing bold. The name is
    // converted to a string object on each request.
    define<Font>("UIFont", "NSObject")
        .classMethod("systemFontOfSize:", +[](Object*, Sel, double size) -> Id { return Font::system(size, false); })
        .classMethod("boldSystemFontOfSize:", +[](Object*, Sel, double size) -> Id { return Font::system(size, true); })
        .method<&Font::pointSize>("pointSize")
        .method("fontName", +[](Object* o, Sel) -> Id { return ns::str(self<Font>(o)->fontName()); });

    Label::registerClass();

    define<ImageView>("UIImageView", "UIView")
        .method("initWithImage:", +[](Object* o, Sel, Id image) -> Id {
            // The initialiser works on an object that already exists: it sets the image through
            // the ordinary setter and hands back the receiver, as an init method must for the
            // usual alloc and init chain.
            self<ImageView>(o)->setImage(std::move(image));
            return Id(o);
        })
        .property<&ImageView::image, &ImageView::setImage>("image")
        .property<&ImageView::contentMode, &ImageView::setContentMode>("contentMode");

    define<Control>("UIControl", "UIView")
        .property<&Control::isEnabled, &Control::setEnabled>("enabled", "isEnabled");
    // The animated flag is dropped, so setOn:animated: has the same effect as setting "on". The
    // enabled state is not repeated here, since it comes from UIControl.
    define<Switch>("UISwitch", "UIControl")
        .property<&Switch::isOn, &Switch::setOn>("on", "isOn")
        .method("setOn:animated:", +[](Object* o, Sel, bool on, bool) { self<Switch>(o)->setOn(on); })
        .property<&Switch::onTintColor, &Switch::setOnTintColor>("onTintColor");

    define<BarButtonItem>("UIBarButtonItem", "NSObject")
        .method("initWithTitle:style:target:action:", +[](Object* o, Sel, Id title, int64_t style, Id target, Sel action) -> Id {
            // The title is handed over, but the target goes in as a bare pointer, so this call
            // passes on no ownership of it. The action is a selector to be sent, not an object.
            self<BarButtonItem>(o)->initWith(std::move(title), style, target.get(), action);
            return Id(o);
        })
        .property<&BarButtonItem::title, &BarButtonItem::setTitle>("title")
        .method<&BarButtonItem::style>("style")
        .method<&BarButtonItem::target>("target")
        .method<&BarButtonItem::setTarget>("setTarget:")
        .method<&BarButtonItem::action>("action");

    // Titles, views and buttons are held on the item rather than on the bar, and a controller
    // reaches its item through navigationItem, added above.
    define<NavigationItem>("UINavigationItem", "NSObject")
        .property<&NavigationItem::title, &NavigationItem::setTitle>("title")
        .property<&NavigationItem::titleView, &NavigationItem::setTitleView>("titleView")
        .property<&NavigationItem::rightBarButtonItem, &NavigationItem::setRightBarButtonItem>(
            "rightBarButtonItem")
        .property<&NavigationItem::leftBarButtonItem, &NavigationItem::setLeftBarButtonItem>(
            "leftBarButtonItem")
        .property<&NavigationItem::largeTitleDisplayMode, &NavigationItem::setLargeTitleDisplayMode>(
            "largeTitleDisplayMode");

    define<NavigationBar>("UINavigationBar", "UIView")
        .property<&NavigationBar::prefersLargeTitles, &NavigationBar::setPrefersLargeTitles>(
            "prefersLargeTitles")
        .property<&NavigationBar::tintColor, &NavigationBar::setTintColor>("tintColor");

    // Members are bound without a wrapper here, so their parameters must match the message's
    // arguments one for one, the animated flags included. Changing such a signature changes what
    // the selector accepts.
    define<NavigationController>("UINavigationController", "UIViewController")
        .method<&NavigationController::initWithRootViewController>("initWithRootViewController:")
        .method<&NavigationController::push>("pushViewController:animated:")
        .method<&NavigationController::pop>("popViewControllerAnimated:")
        .method<&NavigationController::viewControllers>("viewControllers")
        .method<&NavigationController::topViewController>("topViewController")
        .method<&NavigationController::navigationBar>("navigationBar");

    // The animated flag is ignored: the offset jumps in one step and scrollViewDidScroll: is sent
    // once, not once per frame. contentSize is virtual, so the binding made here reaches the
    // table's own version when the receiver is a table.
    define<ScrollView>("UIScrollView", "UIView")
        .property<&ScrollView::contentOffset, &ScrollView::setContentOffset>("contentOffset")
        .method("setContentOffset:animated:", +[](Object* o, Sel, CGPoint p, bool) { self<ScrollView>(o)->setContentOffset(p); })
        .method<&ScrollView::contentSize>("contentSize")
        .method<&ScrollView::adjustedContentInset>("adjustedContentInset")
        .property<&ScrollView::delegate, &ScrollView::setDelegate>("delegate")
        .property<&ScrollView::keyboardDismissMode, &ScrollView::setKeyboardDismissMode>(
            "keyboardDismissMode");

    // The delegate and the offset are inherited from UIScrollView, so the object told about
    // scrolling is also the one asked for header heights. Setting dataSource just stores a
    // pointer; rows appear with the next reloadData or layout.
    define<TableView>("UITableView", "UIScrollView")
        .method("initWithFrame:style:", +[](Object* o, Sel, CGRect frame, int64_t style) -> Id {
            // From messages, the style can be given here alone, as no selector for it is
            // registered on its own.
            self<TableView>(o)->setFrame(frame);
            self<TableView>(o)->setStyle(style);
            return Id(o);
        })
        .property<&TableView::dataSource, &TableView::setDataSource>("dataSource")
        .method<&TableView::reloadData>("reloadData")
        .method<&TableView::layoutIfNeeded>("layoutIfNeeded")
        .method<&TableView::numberOfSections>("numberOfSections")
        .method<&TableView::numberOfRowsInSection>("numberOfRowsInSection:")
        .method<&TableView::cellForRowAtIndexPath>("cellForRowAtIndexPath:")
        .method<&TableView::indexPathsForVisibleRows>("indexPathsForVisibleRows")
        .method<&TableView::reloadRows>("reloadRowsAtIndexPaths:withRowAnimation:")
        .method<&TableView::rectForRowAtIndexPath>("rectForRowAtIndexPath:")
        .property<&TableView::tableHeaderView, &TableView::setTableHeaderView>("tableHeaderView")
        .property<&TableView::separatorColor, &TableView::setSeparatorColor>("separatorColor")
        .property<&TableView::tintColor, &TableView::setTintColor>("tintColor");

    // The labels have getters but no setters: they are made with the cell and stay the same
    // objects for its whole life, so callers change their contents instead.
    define<TableViewCell>("UITableViewCell", "UIView")
        .method<&TableViewCell::textLabel>("textLabel")
        .method<&TableViewCell::detailTextLabel>("detailTextLabel")
        .property<&TableViewCell::accessoryType, &TableViewCell::setAccessoryType>("accessoryType");

    // The row comes first, as in the selector: row 2 of section 1 is make(2, 1), whereas the
    // table's internal Row for it is {1, 2}.
    define<IndexPath>("NSIndexPath", "NSObject")
        .classMethod<&IndexPath::make>("indexPathForRow:inSection:")
        .method<&IndexPath::row>("row")
        .method<&IndexPath::section>("section");
}

} // namespace ui
