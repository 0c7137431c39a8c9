#pragma once
// Input to alerts for drivers (tests, the device's `press` and `type` commands), as a user's
// touches would give it. Main thread only; failures throw ui::UIError with a one-line message.
//
// Pressing a button does what the platform does: the alert is dismissed at once, and the
// button's handler runs afterwards as a task on the main queue (ns::dispatchAsyncMain), once,
// with the action, while the alert still lives. A caller sees the handler's effects after the
// main run loop has run its due tasks; what the handler raises is uncaught there.
#include "AlertController.h"
#include "UIError.h"

#include <string>
#include <vector>

namespace ui {

class AlertDriver {
public:
    struct Shown {
        Ref<AlertController> alert;
        double windowLevel;
    };
    // Every alert presented in a visible window, bottom to top.
    static std::vector<Shown> shownAlerts();
    // The top-most shown alert; throws when none is shown.
    static Ref<AlertController> topAlert();

    // Presses the first button with that title: throws when the alert is not
    // shown, has no such button, or the button is disabled.
    static void press(const Ref<AlertController>& alert, const std::string& title);
    // The same on the top-most alert.
    static void press(const std::string& title);
    // Replaces the text of the top-most alert's first text field; throws when there is none.
    static void type(const std::string& text);
};

} // namespace ui
