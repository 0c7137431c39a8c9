/*
 * Acts on alerts as a user would: it collects those on screen, picks one, and dismisses it or
 * types into it. Each operation starts from a fresh walk over the visible windows, so nothing is
 * remembered between calls. The order of that walk decides which alert counts as top-most.
 */
#include "AlertDriver.h"

#include "Application.h"
#include "Window.h"

#include "foundation/RunLoop.h"
#include "foundation/String.h"

#include <algorithm>

namespace ui {

std::vector<AlertDriver::Shown> AlertDriver::shownAlerts() {
    std::vector<Shown> out;
    // A window's chain runs from its root through what each controller presents; controllers that
    // are not alerts are stepped over.
    for (const Ref<Window>& w : Application::shared()->visibleWindows())
        for (ViewController* c = w->rootController(); c; c = c->presentedController())
            if (auto* a = dynamic_cast<AlertController*>(c)) out.push_back({Ref<AlertController>(a), w->windowLevel()});
    return out;
}

Ref<AlertController> AlertDriver::topAlert() {
    auto shown = shownAlerts();
    if (shown.empty()) throw UIError("no alert is shown");
    return shown.back().alert;
}

void AlertDriver::press(const Ref<AlertController>& alert, const std::string& title) {
    auto shown = shownAlerts();
    if (!alert || std::none_of(shown.begin(), shown.end(), [&](const Shown& s) { return s.alert == alert; }))
        throw UIError("the alert is not shown");
    // The first button of that title.
    Ref<AlertAction> action;
    // Of two equal titles the first is taken even when it is disabled, and the press then throws.
    for (const Ref<AlertAction>& a : alert->actionList()) {
        const auto* text = dynamic_cast<const ns::String*>(a->titleObject());
        if (text && text->utf8() == title) {
            action = a;
            break;
        }
    }
    if (!action) throw UIError("the alert has no button titled \"" + title + "\"");
    if (!action->isEnabled()) throw UIError("the button \"" + title + "\" is disabled");
    // Dismissal comes before queuing, so the handler finds the alert already gone from the screen.
    objc::send<void>(alert, "dismissViewControllerAnimated:completion:", true, Completion());
    // The alert lives until its button's handler has run, as during the platform's dismissal,
    // so a handler may reach it through a weak reference.
    if (action->handler()) ns::dispatchAsyncMain([alert, action] { action->handler()(action); });
}

void AlertDriver::press(const std::string& title) { press(topAlert(), title); }

void AlertDriver::type(const std::string& text) {
    Ref<AlertController> alert = topAlert();
    if (alert->textFieldList().empty()) throw UIError("the alert has no text field");
    objc::send<void>(alert->textFieldList().front(), "setText:", ns::str(text));
}

} // namespace ui
