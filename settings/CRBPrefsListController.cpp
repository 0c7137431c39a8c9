#include "CRBPrefsListController.h"

#include "uikit/BarButtonItem.h"
#include "uikit/ImageView.h"
#include "uikit/Label.h"

#include "host/Host.h"

#include "foundation/Log.h"
#include "foundation/String.h"

namespace corbelleprefs {

using objc::send;
using objc::sendSuper;

namespace {
objc::Class* prefsClass() { return objc::getClass("CRBPrefsListController"); }
} // namespace

CRBPrefsListController::~CRBPrefsListController() {
    send<void>(respringButton, "setTarget:", Id());
}

Id CRBPrefsListController::init() {
    Id made = sendSuper<Id>(this, prefsClass(), "init");
    if (!made) return nullptr;
    send<void>(made, "setupNavigationRespringButton");
    return made;
}

void CRBPrefsListController::viewDidLoad() {
    sendSuper<void>(this, prefsClass(), "viewDidLoad");
    send<void>(this, "setupHeaderView");
    masterSwitchKey = ns::str(masterKey);
}

Id CRBPrefsListController::specifiers() {
    if (!specifiersIvar) specifiersIvar = host::loadSpecifiers(Id(this), Id(ns::str(plistName)));
    return specifiersIvar;
}

void CRBPrefsListController::respring(Id) {
    // NSTask raises (and would end Settings) for a launch path that is not there: do less instead.
    static constexpr const char* tool = "/usr/bin/killall";
    Id files = send<Id>(objc::getClass("NSFileManager"), "defaultManager");
    if (!send<bool>(files, "fileExistsAtPath:", Id(ns::str(tool)))) {
        ns::NSLog("Corbelle: cannot respring, %@ is missing", Id(ns::str(tool)));
        return;
    }
    host::launchTask(tool, {"backboardd"});
}

void CRBPrefsListController::setupNavigationTitleView() {
    Id titleView = host::newObject("UIView");
    send<void>(host::navigationItem(Id(this)), "setTitleView:", titleView);
    Id label = host::viewWithFrame("UILabel", ui::CGRectMake(0, 0, 10, 10));
    send<void>(label, "setFont:", send<Id>(objc::getClass("UIFont"), "boldSystemFontOfSize:", 17.0));
    send<void>(label, "setTranslatesAutoresizingMaskIntoConstraints:", false);
    send<void>(label, "setText:", Id(ns::str("Corbelle")));
    send<void>(label, "setTextAlignment:", ui::NSTextAlignmentCenter);
    titleLabel = label;
    host::addSubview(titleView, label);

    Id icon = host::viewWithFrame("UIImageView", ui::CGRectMake(0, 0, 10, 10));
    send<void>(icon, "setContentMode:", ui::UIViewContentModeScaleAspectFit);
    send<void>(icon, "setImage:", host::imageAt(iconPath));
    send<void>(icon, "setTranslatesAutoresizingMaskIntoConstraints:", false);
    host::setAlpha(icon, 0.0);
    iconView = icon;
    host::addSubview(titleView, icon);

    host::activate({{label, "topAnchor", titleView, "topAnchor", 0},
                    {label, "leadingAnchor", titleView, "leadingAnchor", 0},
                    {label, "trailingAnchor", titleView, "trailingAnchor", 0},
                    {label, "bottomAnchor", titleView, "bottomAnchor", 0},
                    {icon, "topAnchor", titleView, "topAnchor", 7},
                    {icon, "leadingAnchor", titleView, "leadingAnchor", 0},
                    {icon, "trailingAnchor", titleView, "trailingAnchor", 0},
                    {icon, "bottomAnchor", titleView, "bottomAnchor", -7}});
}

void CRBPrefsListController::setupNavigationRespringButton() {
    Id button = send<Id>(objc::getClass("UIBarButtonItem"), "alloc");
    respringButton = send<Id>(button, "initWithTitle:style:target:action:", Id(ns::str("Respring")), ui::UIBarButtonItemStylePlain,
                              Id(this), objc::sel("respring:"));
}

void CRBPrefsListController::setupHeaderView() {
    headerView = host::viewWithFrame("UIView", ui::CGRectMake(0, 0, 200, 200));
    Id image = host::viewWithFrame("UIImageView", ui::CGRectMake(0, 0, 200, 200));
    send<void>(image, "setContentMode:", ui::UIViewContentModeScaleAspectFill);
    send<void>(image, "setImage:", host::imageAt(headerPath));
    send<void>(image, "setTranslatesAutoresizingMaskIntoConstraints:", false);
    headerImageView = image;
    host::addSubview(headerView, image);
    host::activate({{image, "topAnchor", headerView, "topAnchor", 40},
                    {image, "leadingAnchor", headerView, "leadingAnchor", 10},
                    {image, "trailingAnchor", headerView, "trailingAnchor", -10},
                    {image, "bottomAnchor", headerView, "bottomAnchor", -40}});
    send<void>(host::table(Id(this)), "setTableHeaderView:", headerView);
}

void CRBPrefsListController::scrollViewDidScroll(Id scrollView) {
    const double y = send<ui::CGPoint>(scrollView, "contentOffset").y;
    // The animation keeps the pane alive until it has run.
    Ref<CRBPrefsListController> self(this);
    const bool showIcon = y > iconThreshold; // false for a y that does not compare (NaN)
    host::animate(fadeDuration, [self, showIcon] {
        host::setAlpha(self->iconView, showIcon ? 1.0 : 0.0);
        host::setAlpha(self->titleLabel, showIcon ? 0.0 : 1.0);
    });
    // The frame repeats what the header's constraints give at rest, so the image does not jump
    // when the list starts to move: a pushed pane rests at offset -bars, the height of the bars
    // above the table on this model (its adjustedContentInset's top: 64 on a Home-button phone,
    // 91 on a notched one, 74 on an iPad), where the frame is (10, 40, w - 20, 120), the insets
    // 10/40 of setupHeaderView inside the 200-point header. The bottom edge stays 160
    // below the header's top, so pulling the list down (y below the rest) stretches the image
    // upwards while scrolling up shrinks it from the top. Past stretchLimit the image stops
    // shrinking and leaves the screen with the header. The height counts from the header's height
    // as made (200), not its current one: the width follows the table, the height is fixed.
    const double m = y < stretchLimit ? y : stretchLimit; // a y that does not compare counts as the limit
    const double width = host::frameOf(headerView).size.width;
    const double bars = objc::respondsTo(scrollView, "adjustedContentInset")
                            ? send<ui::UIEdgeInsets>(scrollView, "adjustedContentInset").top
                            : barAllowance;
    host::setFrame(headerImageView, ui::CGRectMake(10.0, (m + bars) + 40.0, width - 20.0, ((200.0 - m) - bars) - 80.0));
}

double CRBPrefsListController::heightForHeaderInSection(Id, int64_t section) {
    switch (section) {
    case 0: return 0.0;
    case 1: return 45.0;
    case 2: return 60.0;
    case 3: return 0.0;
    default: return 45.0;
    }
}

void CRBPrefsListController::setPreferenceValue(Id value, Id specifier) {
    sendSuper<void>(this, prefsClass(), "setPreferenceValue:specifier:", value, specifier);
    if (ns::equals(host::property(specifier, "key"), masterKey))
        send<void>(host::navigationItem(Id(this)), "setRightBarButtonItem:", respringButton);
}

void CRBPrefsListController::enableDisableCellIfNeededForKey(Id key, Id value) {
    ns::NSLog("enableDisableCellIfNeededForKey %@ value %@", key, value);
    if (ns::equals(key, masterKey)) send<void>(this, "reloadAllSpecifiersToSetCorrectCellEnabledState");
}

void CRBPrefsListController::registerClass() {
    if (objc::getClass("CRBPrefsListController")) return;
    using T = CRBPrefsListController;
    objc::define<T>("CRBPrefsListController", "CRBBasePreferences")
        .method<&T::init>("init")
        .method<&T::viewDidLoad>("viewDidLoad")
        .method<&T::specifiers>("specifiers")
        .method<&T::respring>("respring:")
        .method<&T::setupNavigationTitleView>("setupNavigationTitleView")
        .method<&T::setupNavigationRespringButton>("setupNavigationRespringButton")
        .method<&T::setupHeaderView>("setupHeaderView")
        .method<&T::scrollViewDidScroll>("scrollViewDidScroll:")
        .method<&T::heightForHeaderInSection>("tableView:heightForHeaderInSection:")
        .method<&T::setPreferenceValue>("setPreferenceValue:specifier:")
        .method<&T::enableDisableCellIfNeededForKey>("enableDisableCellIfNeededForKey:value:")
        .property<&T::iconView>("iconView")
        .property<&T::respringButton>("respringButton")
        .property<&T::headerView>("headerView")
        .property<&T::headerImageView>("headerImageView");
}

} // namespace corbelleprefs
