#include "CRBPrefsListController.h"

#include "CRBBasePreferences.h"

#include "host/Host.h"

namespace corbelleprefs {

using rt::Id;
using rt::Sel;
using rt::send;
using rt::sel;

namespace {
struct Layout {
    rt::Class cls = nullptr;
    ptrdiff_t iconView = -1;
    ptrdiff_t respringButton = -1;
    ptrdiff_t headerView = -1;
    ptrdiff_t headerImageView = -1;
};
Layout layout;

Id& ivar(Id self, ptrdiff_t Layout::*field) { return rt::ivar<Id>(self, layout.*field); }

Id init(Id self, Sel cmd) {
    Id made = rt::sendSuper<Id>(self, layout.cls, cmd);
    if (!made) return nullptr;
    send<void>(made, sel("setupNavigationRespringButton"));
    return made;
}

void dealloc(Id self, Sel cmd) {
    // The restart button only points weakly at its pane: it is cut loose here, so a button kept
    // elsewhere never reaches a freed pane.
    send<void, Id>(ivar(self, &Layout::respringButton), sel("setTarget:"), nullptr);
    for (ptrdiff_t Layout::*field : {&Layout::iconView, &Layout::respringButton, &Layout::headerView, &Layout::headerImageView})
        host::take(ivar(self, field), nullptr);
    rt::sendSuper<void>(self, layout.cls, cmd);
}

void viewDidLoad(Id self, Sel cmd) {
    rt::sendSuper<void>(self, layout.cls, cmd);
    send<void>(self, sel("setupHeaderView"));
    host::keep(CRBBasePreferences::masterSwitchKey(self), host::str(CRBPrefsListController::masterKey));
}

Id specifiers(Id self, Sel) {
    if (!host::specifiersOf(self))
        host::setSpecifiersOf(self, host::loadSpecifiers(self, host::str(CRBPrefsListController::plistName)));
    return host::specifiersOf(self);
}

void respring(Id, Sel, Id) {
    // NSTask raises (and would end Settings) for a launch path that is not there: do less instead.
    static constexpr const char* tool = "/usr/bin/killall";
    if (!host::fileExists(tool)) {
        host::log({host::str("Corbelle: cannot respring, "), host::str(tool), host::str(" is missing")});
        return;
    }
    host::launchTask(tool, {"backboardd"});
}

void setupNavigationTitleView(Id self, Sel) {
    Id titleView = host::newObject("UIView");
    send<void, Id>(host::navigationItem(self), sel("setTitleView:"), titleView);
    Id label = host::newViewWithFrame("UILabel", {{0, 0}, {10, 10}});
    send<void, Id>(label, sel("setFont:"), host::boldSystemFont(17.0));
    send<void, bool>(label, sel("setTranslatesAutoresizingMaskIntoConstraints:"), false);
    send<void, Id>(label, sel("setText:"), host::str("Corbelle"));
    send<void, int64_t>(label, sel("setTextAlignment:"), host::NSTextAlignmentCenter);
    host::take(CRBBasePreferences::titleLabel(self), label);
    host::addSubview(titleView, label);

    Id icon = host::newViewWithFrame("UIImageView", {{0, 0}, {10, 10}});
    send<void, int64_t>(icon, sel("setContentMode:"), host::UIViewContentModeScaleAspectFit);
    send<void, Id>(icon, sel("setImage:"), host::imageAt(CRBPrefsListController::iconPath));
    send<void, bool>(icon, sel("setTranslatesAutoresizingMaskIntoConstraints:"), false);
    host::setAlpha(icon, 0.0);
    host::take(ivar(self, &Layout::iconView), icon);
    host::addSubview(titleView, icon);

    host::activate({{label, "topAnchor", titleView, "topAnchor", 0},
                    {label, "leadingAnchor", titleView, "leadingAnchor", 0},
                    {label, "trailingAnchor", titleView, "trailingAnchor", 0},
                    {label, "bottomAnchor", titleView, "bottomAnchor", 0},
                    {icon, "topAnchor", titleView, "topAnchor", 7},
                    {icon, "leadingAnchor", titleView, "leadingAnchor", 0},
                    {icon, "trailingAnchor", titleView, "trailingAnchor", 0},
                    {icon, "bottomAnchor", titleView, "bottomAnchor", -7}});
    rt::release(titleView);
}

void setupNavigationRespringButton(Id self, Sel) {
    Id button = send<Id>(rt::getClass("UIBarButtonItem"), sel("alloc"));
    button = send<Id, Id, int64_t, Id, Sel>(button, sel("initWithTitle:style:target:action:"), host::str("Respring"),
                                            host::UIBarButtonItemStylePlain, self, sel("respring:"));
    host::take(ivar(self, &Layout::respringButton), button);
}

void setupHeaderView(Id self, Sel) {
    Id header = host::newViewWithFrame("UIView", {{0, 0}, {200, 200}});
    host::take(ivar(self, &Layout::headerView), header);
    Id image = host::newViewWithFrame("UIImageView", {{0, 0}, {200, 200}});
    send<void, int64_t>(image, sel("setContentMode:"), host::UIViewContentModeScaleAspectFill);
    send<void, Id>(image, sel("setImage:"), host::imageAt(CRBPrefsListController::headerPath));
    send<void, bool>(image, sel("setTranslatesAutoresizingMaskIntoConstraints:"), false);
    host::take(ivar(self, &Layout::headerImageView), image);
    host::addSubview(header, image);
    host::activate({{image, "topAnchor", header, "topAnchor", 40},
                    {image, "leadingAnchor", header, "leadingAnchor", 10},
                    {image, "trailingAnchor", header, "trailingAnchor", -10},
                    {image, "bottomAnchor", header, "bottomAnchor", -40}});
    send<void, Id>(host::table(self), sel("setTableHeaderView:"), header);
}

// The fade's state: the pane, kept alive until the animation has run, and where it fades to.
struct Fade {
    Id pane;
    bool showIcon;
};
void runFade(void* context) {
    auto* fade = static_cast<Fade*>(context);
    host::setAlpha(ivar(fade->pane, &Layout::iconView), fade->showIcon ? 1.0 : 0.0);
    host::setAlpha(CRBBasePreferences::titleLabel(fade->pane), fade->showIcon ? 0.0 : 1.0);
}
void endFade(void* context) {
    auto* fade = static_cast<Fade*>(context);
    rt::release(fade->pane);
    rt::deallocate(fade);
}

void scrollViewDidScroll(Id self, Sel, Id scrollView) {
    const double y = send<rt::Point>(scrollView, sel("contentOffset")).y;
    if (auto* fade = static_cast<Fade*>(rt::allocate(sizeof(Fade)))) {
        fade->pane = rt::retain(self);
        fade->showIcon = y > CRBPrefsListController::iconThreshold; // false for a y that does not compare (NaN)
        rt::Block<void()> changes = rt::makeBlock(&runFade, fade, &endFade);
        host::animate(CRBPrefsListController::fadeDuration, changes);
        rt::releaseBlock(changes);
    }
    // The frame repeats what the header's constraints give at rest, so the image does not jump
    // when the list starts to move: a pushed pane rests at offset -bars, the height of the bars
    // above the table on this model (its adjustedContentInset's top: 64 on a Home-button phone,
    // 91 on a notched one, 74 on an iPad), where the frame is (10, 40, w - 20, 120), the insets
    // 10/40 of setupHeaderView inside the 200-point header. The bottom edge stays 160
    // below the header's top, so pulling the list down (y below the rest) stretches the image
    // upwards while scrolling up shrinks it from the top. Past stretchLimit the image stops
    // shrinking and leaves the screen with the header. The height counts from the header's height
    // as made (200), not its current one: the width follows the table, the height is fixed.
    const double limit = CRBPrefsListController::stretchLimit;
    const double m = y < limit ? y : limit; // a y that does not compare counts as the limit
    const double width = host::frameOf(ivar(self, &Layout::headerView)).size.width;
    const double bars = rt::respondsTo(scrollView, sel("adjustedContentInset"))
                            ? send<rt::EdgeInsets>(scrollView, sel("adjustedContentInset")).top
                            : CRBPrefsListController::barAllowance;
    host::setFrame(ivar(self, &Layout::headerImageView), {{10.0, (m + bars) + 40.0}, {width - 20.0, ((200.0 - m) - bars) - 80.0}});
}

double heightForHeaderInSection(Id, Sel, Id, int64_t section) {
    switch (section) {
    case 0: return 0.0;
    case 1: return 45.0;
    case 2: return 60.0;
    case 3: return 0.0;
    default: return 45.0;
    }
}

void setPreferenceValue(Id self, Sel cmd, Id value, Id specifier) {
    rt::sendSuper<void, Id, Id>(self, layout.cls, cmd, value, specifier);
    if (host::isText(host::property(specifier, "key"), CRBPrefsListController::masterKey))
        send<void, Id>(host::navigationItem(self), sel("setRightBarButtonItem:"), ivar(self, &Layout::respringButton));
}

void enableDisableCellIfNeededForKey(Id self, Sel, Id key, Id value) {
    host::log({host::str("enableDisableCellIfNeededForKey "), key, host::str(" value "), value});
    if (host::isText(key, CRBPrefsListController::masterKey))
        send<void>(self, sel("reloadAllSpecifiersToSetCorrectCellEnabledState"));
}

// The strong properties' accessors, as the platform makes them for a declared property.
template <ptrdiff_t Layout::*Field> Id getProperty(Id self, Sel) { return ivar(self, Field); }
template <ptrdiff_t Layout::*Field> void setProperty(Id self, Sel, Id value) { host::keep(ivar(self, Field), value); }
template <ptrdiff_t Layout::*Field> void addProperty(rt::Class cls, const char* getter, const char* setter) {
    rt::addMethod<&getProperty<Field>>(cls, sel(getter), "@@:");
    rt::addMethod<&setProperty<Field>>(cls, sel(setter), "v@:@");
}

void makeClass(void*) {
    rt::Class cls = rt::allocateClassPair(CRBBasePreferences::registerClass(), "CRBPrefsListController");
    if (!cls) return;
    for (const char* name : {"_iconView", "_respringButton", "_headerView", "_headerImageView"})
        rt::addIvar(cls, name, sizeof(Id), 3, "@");
    rt::addMethod<&init>(cls, sel("init"), "@@:");
    rt::addMethod<&dealloc>(cls, sel("dealloc"), "v@:");
    rt::addMethod<&viewDidLoad>(cls, sel("viewDidLoad"), "v@:");
    rt::addMethod<&specifiers>(cls, sel("specifiers"), "@@:");
    rt::addMethod<&respring>(cls, sel("respring:"), "v@:@");
    rt::addMethod<&setupNavigationTitleView>(cls, sel("setupNavigationTitleView"), "v@:");
    rt::addMethod<&setupNavigationRespringButton>(cls, sel("setupNavigationRespringButton"), "v@:");
    rt::addMethod<&setupHeaderView>(cls, sel("setupHeaderView"), "v@:");
    rt::addMethod<&scrollViewDidScroll>(cls, sel("scrollViewDidScroll:"), "v@:@");
    rt::addMethod<&heightForHeaderInSection>(cls, sel("tableView:heightForHeaderInSection:"), "d@:@q");
    rt::addMethod<&setPreferenceValue>(cls, sel("setPreferenceValue:specifier:"), "v@:@@");
    rt::addMethod<&enableDisableCellIfNeededForKey>(cls, sel("enableDisableCellIfNeededForKey:value:"), "v@:@@");
    addProperty<&Layout::iconView>(cls, "iconView", "setIconView:");
    addProperty<&Layout::respringButton>(cls, "respringButton", "setRespringButton:");
    addProperty<&Layout::headerView>(cls, "headerView", "setHeaderView:");
    addProperty<&Layout::headerImageView>(cls, "headerImageView", "setHeaderImageView:");
    rt::registerClassPair(cls);
    layout.iconView = rt::ivarOffset(cls, "_iconView");
    layout.respringButton = rt::ivarOffset(cls, "_respringButton");
    layout.headerView = rt::ivarOffset(cls, "_headerView");
    layout.headerImageView = rt::ivarOffset(cls, "_headerImageView");
    layout.cls = cls;
}
} // namespace

rt::Class CRBPrefsListController::registerClass() {
    static intptr_t once = 0;
    rt::dispatchOnce(&once, &makeClass, nullptr);
    return layout.cls;
}

} // namespace corbelleprefs
