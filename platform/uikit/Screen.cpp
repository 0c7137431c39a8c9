/*
 * Answers size and scale from the current device model at the time of each call, and copies the
 * alerts on show into plain snapshots that drivers can read without touching the alert objects.
 */
#include "Screen.h"

#include "AlertDriver.h"
#include "DeviceModel.h"

#include "foundation/String.h"

namespace ui {

namespace {
// Gives no value for anything that is not a string, so a snapshot can tell a missing title from an
// empty one.
std::optional<std::string> textOrNone(const Id& s) {
    if (!objc::cast<ns::String>(s)) return std::nullopt;
    return ns::text(s);
}
} // namespace

// The static local is made on the first call and shared by later ones.
Ref<Screen> Screen::main() {
    static Ref<Screen> screen = objc::make<Screen>();
    return screen;
}

CGRect Screen::bounds() const {
    const CGSize size = DeviceModel::current().points;
    return CGRectMake(0, 0, size.width, size.height);
}

double Screen::scale() const { return DeviceModel::current().scale; }

std::vector<AlertSnapshot> Screen::alertSnapshots() {
    std::vector<AlertSnapshot> out;
    for (const auto& [alert, level] : AlertDriver::shownAlerts()) {
        // The reference holds until the next emplace_back, so the entry is filled in completely
        // within this turn of the loop.
        AlertSnapshot& a = out.emplace_back();
        a.title = textOrNone(alert->title());
        a.message = textOrNone(alert->message());
        a.actionSheet = alert->preferredStyle() == UIAlertControllerStyleActionSheet;
        a.buttons.reserve(alert->actionList().size());
        for (const auto& b : alert->actionList()) a.buttons.push_back({textOrNone(b->title()), b->style()});
        for (const auto& f : alert->textFieldList())
            a.textFields.push_back({f->textValue(), textOrNone(f->placeholder()), f->keyboardType(), f->autocapitalizationType()});
        a.windowLevel = level;
        // The anchor is set just for an alert that has a popover.
        if (const PopoverPresentationController* popover = alert->popover()) a.anchor = popover->anchorOnScreen();
    }
    return out;
}

void Screen::registerClass() {
    objc::define<Screen>("UIScreen", "NSObject")
        .classMethod<&Screen::main>("mainScreen")
        .method<&Screen::bounds>("bounds")
        .method<&Screen::scale>("scale")
        .method<&Screen::scale>("nativeScale");
}

} // namespace ui
