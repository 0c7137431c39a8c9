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

Id anchor(Object* o, LayoutAttribute a) { return objc::make<LayoutAnchor>(Ref<View>(self<View>(o)), a); }

void setActive(Id list, bool active) {
    auto a = objc::cast<ns::Array>(list);
    if (!a) return;
    for (const Id& c : a->items())
        if (auto constraint = objc::cast<LayoutConstraint>(c)) constraint->setActive(active);
}
} // namespace

void registerSettingsViewClasses() {
    using objc::define;
    objc::Class* view = objc::getClass("UIView");
    objc::ClassBuilder(view)
        .method<&View::isUserInteractionEnabled>("isUserInteractionEnabled")
        .method<&View::setUserInteractionEnabled>("setUserInteractionEnabled:")
        .method<&View::translatesAutoresizingMaskIntoConstraints>("translatesAutoresizingMaskIntoConstraints")
        .method<&View::setTranslatesAutoresizingMaskIntoConstraints>("setTranslatesAutoresizingMaskIntoConstraints:")
        .method("topAnchor", +[](Object* o, Sel) { return anchor(o, LayoutAttribute::Top); })
        .method("bottomAnchor", +[](Object* o, Sel) { return anchor(o, LayoutAttribute::Bottom); })
        .method("leadingAnchor", +[](Object* o, Sel) { return anchor(o, LayoutAttribute::Leading); })
        .method("trailingAnchor", +[](Object* o, Sel) { return anchor(o, LayoutAttribute::Trailing); })
        .method("constraints", +[](Object* o, Sel) -> Id { return ns::array(self<View>(o)->heldConstraints()); })
        .classMethod("animateWithDuration:animations:",
                     +[](Object*, Sel, double duration, Completion animations) { Animation::animate(duration, animations); })
        .classMethod("animateWithDuration:animations:completion:",
                     +[](Object*, Sel, double duration, Completion animations, Completion completion) {
                         Animation::animate(duration, animations, std::move(completion));
                     });

    objc::ClassBuilder(objc::getClass("UIViewController"))
        .method<&ViewController::navigationItem>("navigationItem")
        .method<&ViewController::navigationController>("navigationController");

    define<LayoutAnchor>("NSLayoutAnchor", "NSObject")
        .method("constraintEqualToAnchor:",
                +[](Object* o, Sel, Id other) { return self<LayoutAnchor>(o)->constraintEqualTo(other, 0); })
        .method<&LayoutAnchor::constraintEqualTo>("constraintEqualToAnchor:constant:");
    define<LayoutConstraint>("NSLayoutConstraint", "NSObject")
        .classMethod("activateConstraints:", +[](Object*, Sel, Id list) { setActive(list, true); })
        .classMethod("deactivateConstraints:", +[](Object*, Sel, Id list) { setActive(list, false); })
        .method("firstItem", +[](Object* o, Sel) -> Id { return Id(self<LayoutConstraint>(o)->firstView()); })
        .method("secondItem", +[](Object* o, Sel) -> Id { return Id(self<LayoutConstraint>(o)->secondView()); })
        .method("firstAttribute",
                +[](Object* o, Sel) -> int64_t { return static_cast<int64_t>(self<LayoutConstraint>(o)->firstAttribute()); })
        .method("secondAttribute",
                +[](Object* o, Sel) -> int64_t { return static_cast<int64_t>(self<LayoutConstraint>(o)->secondAttribute()); })
        .method<&LayoutConstraint::constant>("constant")
        .method<&LayoutConstraint::setConstant>("setConstant:")
        .method<&LayoutConstraint::isActive>("isActive")
        .method("setActive:", +[](Object* o, Sel, bool on) { self<LayoutConstraint>(o)->setActive(on); });

    define<Font>("UIFont", "NSObject")
        .classMethod("systemFontOfSize:", +[](Object*, Sel, double size) -> Id { return Font::system(size, false); })
        .classMethod("boldSystemFontOfSize:", +[](Object*, Sel, double size) -> Id { return Font::system(size, true); })
        .method<&Font::pointSize>("pointSize")
        .method("fontName", +[](Object* o, Sel) -> Id { return ns::str(self<Font>(o)->fontName()); });

    define<Label>("UILabel", "UIView")
        .method<&Label::text>("text")
        .method<&Label::setText>("setText:")
        .method<&Label::font>("font")
        .method<&Label::setFont>("setFont:")
        .method<&Label::textColor>("textColor")
        .method<&Label::setTextColor>("setTextColor:")
        .method<&Label::textAlignment>("textAlignment")
        .method<&Label::setTextAlignment>("setTextAlignment:")
        .method<&Label::adjustsFontSizeToFitWidth>("adjustsFontSizeToFitWidth")
        .method<&Label::setAdjustsFontSizeToFitWidth>("setAdjustsFontSizeToFitWidth:")
        .method<&Label::minimumScaleFactor>("minimumScaleFactor")
        .method<&Label::setMinimumScaleFactor>("setMinimumScaleFactor:")
        .method<&Label::isEnabled>("isEnabled")
        .method<&Label::setEnabled>("setEnabled:");

    define<ImageView>("UIImageView", "UIView")
        .method("initWithImage:", +[](Object* o, Sel, Id image) -> Id {
            self<ImageView>(o)->setImage(std::move(image));
            return Id(o);
        })
        .method<&ImageView::image>("image")
        .method<&ImageView::setImage>("setImage:")
        .method<&ImageView::contentMode>("contentMode")
        .method<&ImageView::setContentMode>("setContentMode:");

    define<Control>("UIControl", "UIView")
        .method<&Control::isEnabled>("isEnabled")
        .method<&Control::setEnabled>("setEnabled:");
    define<Switch>("UISwitch", "UIControl")
        .method<&Switch::isOn>("isOn")
        .method<&Switch::setOn>("setOn:")
        .method("setOn:animated:", +[](Object* o, Sel, bool on, bool) { self<Switch>(o)->setOn(on); })
        .method<&Switch::onTintColor>("onTintColor")
        .method<&Switch::setOnTintColor>("setOnTintColor:");

    define<BarButtonItem>("UIBarButtonItem", "NSObject")
        .method("initWithTitle:style:target:action:", +[](Object* o, Sel, Id title, int64_t style, Id target, Sel action) -> Id {
            self<BarButtonItem>(o)->initWith(std::move(title), style, target.get(), action);
            return Id(o);
        })
        .method<&BarButtonItem::title>("title")
        .method<&BarButtonItem::setTitle>("setTitle:")
        .method<&BarButtonItem::style>("style")
        .method<&BarButtonItem::target>("target")
        .method<&BarButtonItem::setTarget>("setTarget:")
        .method<&BarButtonItem::action>("action");

    define<NavigationItem>("UINavigationItem", "NSObject")
        .method<&NavigationItem::title>("title")
        .method<&NavigationItem::setTitle>("setTitle:")
        .method<&NavigationItem::titleView>("titleView")
        .method<&NavigationItem::setTitleView>("setTitleView:")
        .method<&NavigationItem::rightBarButtonItem>("rightBarButtonItem")
        .method<&NavigationItem::setRightBarButtonItem>("setRightBarButtonItem:")
        .method<&NavigationItem::leftBarButtonItem>("leftBarButtonItem")
        .method<&NavigationItem::setLeftBarButtonItem>("setLeftBarButtonItem:")
        .method<&NavigationItem::largeTitleDisplayMode>("largeTitleDisplayMode")
        .method<&NavigationItem::setLargeTitleDisplayMode>("setLargeTitleDisplayMode:");

    define<NavigationBar>("UINavigationBar", "UIView")
        .method<&NavigationBar::prefersLargeTitles>("prefersLargeTitles")
        .method<&NavigationBar::setPrefersLargeTitles>("setPrefersLargeTitles:")
        .method<&NavigationBar::tintColor>("tintColor")
        .method<&NavigationBar::setTintColor>("setTintColor:");

    define<NavigationController>("UINavigationController", "UIViewController")
        .method<&NavigationController::initWithRootViewController>("initWithRootViewController:")
        .method<&NavigationController::push>("pushViewController:animated:")
        .method<&NavigationController::pop>("popViewControllerAnimated:")
        .method<&NavigationController::viewControllers>("viewControllers")
        .method<&NavigationController::topViewController>("topViewController")
        .method<&NavigationController::navigationBar>("navigationBar");

    define<ScrollView>("UIScrollView", "UIView")
        .method<&ScrollView::contentOffset>("contentOffset")
        .method<&ScrollView::setContentOffset>("setContentOffset:")
        .method("setContentOffset:animated:", +[](Object* o, Sel, CGPoint p, bool) { self<ScrollView>(o)->setContentOffset(p); })
        .method("contentSize", +[](Object* o, Sel) -> CGSize { return self<ScrollView>(o)->contentSize(); })
        .method<&ScrollView::delegate>("delegate")
        .method<&ScrollView::setDelegate>("setDelegate:")
        .method<&ScrollView::keyboardDismissMode>("keyboardDismissMode")
        .method<&ScrollView::setKeyboardDismissMode>("setKeyboardDismissMode:");

    define<TableView>("UITableView", "UIScrollView")
        .method("initWithFrame:style:", +[](Object* o, Sel, CGRect frame, int64_t style) -> Id {
            self<TableView>(o)->setFrame(frame);
            self<TableView>(o)->setStyle(style);
            return Id(o);
        })
        .method<&TableView::dataSource>("dataSource")
        .method<&TableView::setDataSource>("setDataSource:")
        .method<&TableView::reloadData>("reloadData")
        .method<&TableView::layoutIfNeeded>("layoutIfNeeded")
        .method<&TableView::numberOfSections>("numberOfSections")
        .method<&TableView::numberOfRowsInSection>("numberOfRowsInSection:")
        .method<&TableView::cellForRowAtIndexPath>("cellForRowAtIndexPath:")
        .method<&TableView::indexPathsForVisibleRows>("indexPathsForVisibleRows")
        .method<&TableView::reloadRows>("reloadRowsAtIndexPaths:withRowAnimation:")
        .method<&TableView::rectForRowAtIndexPath>("rectForRowAtIndexPath:")
        .method<&TableView::tableHeaderView>("tableHeaderView")
        .method<&TableView::setTableHeaderView>("setTableHeaderView:")
        .method<&TableView::separatorColor>("separatorColor")
        .method<&TableView::setSeparatorColor>("setSeparatorColor:")
        .method<&TableView::tintColor>("tintColor")
        .method<&TableView::setTintColor>("setTintColor:");

    define<TableViewCell>("UITableViewCell", "UIView")
        .method<&TableViewCell::textLabel>("textLabel")
        .method<&TableViewCell::detailTextLabel>("detailTextLabel");

    define<IndexPath>("NSIndexPath", "NSObject")
        .classMethod("indexPathForRow:inSection:",
                     +[](Object*, Sel, int64_t row, int64_t section) -> Id { return IndexPath::make(row, section); })
        .method<&IndexPath::row>("row")
        .method<&IndexPath::section>("section");
}

} // namespace ui
