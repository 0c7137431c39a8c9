/*
 * Answers for the screen's size and scale from the current device model, and describes the alerts
 * on it as JSON. describeAlerts takes each alert and its window level from AlertDriver, keeps that
 * order, and writes one object per alert with the help of textOrNull and buttonStyle.
 */
#include "Screen.h"

#include "AlertDriver.h"
#include "DeviceModel.h"

#include "foundation/String.h"
#include "foundation/Utf8.h"

namespace ui {

namespace {
// JSON cannot carry malformed text, so the description repairs it: the description always
// serialises.
nlohmann::json textOrNull(const Id& s) {
    // Whatever is not a string, none included, becomes JSON null; an empty string stays a string.
    if (!objc::cast<ns::String>(s)) return nullptr;
    return ns::Utf8::valid(ns::text(s));
}
const char* buttonStyle(int64_t style) {
    switch (style) {
    case UIAlertActionStyleCancel: return "cancel";
    case UIAlertActionStyleDestructive: return "destructive";
    default: return "default";
    }
}
} // namespace

Ref<Screen> Screen::main() {
    // Made on the first call and shared by every later one.
    static Ref<Screen> screen = objc::make<Screen>();
    return screen;
}

CGRect Screen::bounds() const {
    // Read from the model on each call, not cached, and the origin is always zero.
    const CGSize size = DeviceModel::current().points;
    return CGRectMake(0, 0, size.width, size.height);
}

double Screen::scale() const { return DeviceModel::current().scale; }

nlohmann::json Screen::describeAlerts() {
    auto out = nlohmann::json::array();
    for (const auto& [alert, level] : AlertDriver::shownAlerts()) {
        nlohmann::json a;
        a["title"] = textOrNull(alert->title());
        a["message"] = textOrNull(alert->message());
        a["style"] = alert->preferredStyle() == UIAlertControllerStyleActionSheet ? "actionSheet" : "alert";
        // Set before the loop so that an alert without buttons still carries an empty array.
        a["buttons"] = nlohmann::json::array();
        for (const auto& b : alert->actionList())
            a["buttons"].push_back({{"title", textOrNull(b->title())}, {"style", buttonStyle(b->style())}});
        a["textFields"] = nlohmann::json::array();
        // The field's own text is repaired but never null, unlike its placeholder.
        for (const auto& f : alert->textFieldList())
            a["textFields"].push_back({{"text", ns::Utf8::valid(f->textValue())},
                                       {"placeholder", textOrNull(f->placeholder())},
                                       {"keyboardType", f->keyboardType()},
                                       {"autocapitalizationType", f->autocapitalizationType()}});
        a["windowLevel"] = level;
        // Stays null unless the alert has a popover and that popover knows its place.
        a["anchor"] = nullptr;
        if (const PopoverPresentationController* popover = alert->popover())
            if (auto r = popover->anchorOnScreen())
                a["anchor"] = {r->origin.x, r->origin.y, r->size.width, r->size.height};
        out.push_back(std::move(a));
    }
    return out;
}

} // namespace ui
