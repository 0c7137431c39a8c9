/*
 * Puts up a window of its own at alert level and presents a two-button alert from its root
 * controller, sending every message through the Objective-C runtime. A single slot holds the
 * window from show() until either button's handler calls close().
 */
#include "SafeModeAlert.h"

#include "foundation/String.h"
#include "objc/objc.h"
#include "uikit/AlertAction.h"
#include "uikit/Constants.h"
#include "uikit/Geometry.h"

namespace sim {

using objc::getClass;
using objc::Id;
using objc::send;

namespace {

// The alert's window, held from showing until a button is pressed.
Id& shownWindow() {
    // Allocated and never deleted, so no static destructor releases the window at exit.
    static auto* window = new Id;
    return *window;
}

void close() {
    // Hidden while the slot still refers to it; the next line gives that reference up.
    send<void>(shownWindow(), "setHidden:", true);
    shownWindow() = Id();
}

} // namespace

void SafeModeAlert::show(std::function<void()> respring) {
    const ui::CGRect bounds = send<ui::CGRect>(send<Id>(getClass("UIScreen"), "mainScreen"), "bounds");
    Id window = send<Id>(send<Id>(getClass("UIWindow"), "alloc"), "initWithFrame:", bounds);
    send<void>(window, "setWindowLevel:", ui::UIWindowLevelAlert);
    Id root = send<Id>(getClass("UIViewController"), "new");
    send<void>(window, "setRootViewController:", root);
    // The window is on screen before its root controller presents anything, as UIKit requires of a
    // presenter.
    send<void>(window, "makeKeyAndVisible");
    shownWindow() = window;

    Id alert = send<Id>(getClass("UIAlertController"), "alertControllerWithTitle:message:preferredStyle:", ns::str(title),
                        ns::str(message), ui::UIAlertControllerStyleAlert);
    ui::ActionHandler onRespring = [respring = std::move(respring)](Id) {
        // The alert's window goes first, then the callback runs; an empty callback leaves just the
        // closing.
        close();
        if (respring) respring();
    };
    send<void>(alert, "addAction:",
               send<Id>(getClass("UIAlertAction"), "actionWithTitle:style:handler:", ns::str(respringTitle),
                        ui::UIAlertActionStyleDefault, onRespring));
    send<void>(alert, "addAction:",
               send<Id>(getClass("UIAlertAction"), "actionWithTitle:style:handler:", ns::str(okTitle),
                        ui::UIAlertActionStyleCancel, ui::ActionHandler([](Id) { close(); })));
    send<void>(root, "presentViewController:animated:completion:", alert, true, ui::Completion());
}

} // namespace sim
