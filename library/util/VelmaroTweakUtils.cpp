/*
 * Builds alerts, action sheets and text prompts through runtime sends, each with an AlertOverlay
 * made for that one call. The show functions that build an alert share one path: make the overlay,
 * create the alert, wrap the buttons' callbacks with overlay->handler, then queue the presentation
 * through presentLater. The free functions ending in Method drop the receiver and selector and
 * forward to the static members, and registerVelmaroTweakUtilsClass binds them to their selectors.
 * The string, controller and random-number helpers do not touch the overlays.
 */
#include "VelmaroTweakUtils.h"

#include "AlertOverlay.h"

#include "foundation/RunLoop.h"
#include "foundation/String.h"
#include "uikit/Constants.h"
#include "uikit/Geometry.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

namespace corbelle {

using objc::getClass;
using objc::Object;
using objc::Sel;
using objc::send;

namespace {

Id newAlert(const Id& title, const Id& message, int64_t style) {
    return send<Id>(getClass("UIAlertController"), "alertControllerWithTitle:message:preferredStyle:", title, message,
                    style);
}

Id newAction(const Id& title, int64_t style, ui::ActionHandler handler) {
    return send<Id>(getClass("UIAlertAction"), "actionWithTitle:style:handler:", title, style, std::move(handler));
}

// A button that hands the pressed button's title to the callback, when there is one, and then
// ends the overlay.
Id choiceAction(const Id& title, int64_t style, AlertOverlay& overlay,
                const VelmaroTweakUtils::ButtonChoiceCallback& completion) {
    // The lambda copies completion, because the button is pressed long after the show call that
    // received it has returned.
    return newAction(title, style, overlay.handler([completion](Id action) {
        if (completion) completion(send<Id>(action, "title"));
    }));
}

bool isKind(const Id& object, const char* className) {
    return send<bool>(object, "isKindOfClass:", Id(getClass(className)));
}

// Adds nothing when buttonsText is none or no array, so the callers must make sure of a closing
// button themselves: showAlert counts the actions afterwards, and showActionSheet appends its own.
void addButtons(const Id& alert, const Id& buttonsText, AlertOverlay& overlay,
                const VelmaroTweakUtils::ButtonChoiceCallback& completion) {
    // The selectors are looked up once for the process instead of once per button; initialisation
    // of local statics is thread-safe, which matters as shows may come from several threads.
    static const Sel count = objc::sel("count"), objectAtIndex = objc::sel("objectAtIndex:"),
                     addAction = objc::sel("addAction:"), actionWithTitle = objc::sel("actionWithTitle:style:handler:");
    if (!isKind(buttonsText, "NSArray")) return;
    const uint64_t n = send<uint64_t>(buttonsText, count);
    // Every button does the same with its own title, so they are given one block (one copy of
    // the completion and its captures, however many folders the sheet lists), which each holds.
    const ui::ActionHandler shared = overlay.handler([completion](Id action) {
        if (completion) completion(send<Id>(action, "title"));
    });
    Id actionClass = getClass("UIAlertAction");
    for (uint64_t i = 0; i < n; ++i) {
        // The shared handler learns which button was pressed only from the action it is given, so
        // two equal titles in the list reach the callback as the same string.
        Id button = send<Id>(actionClass, actionWithTitle, send<Id>(buttonsText, objectAtIndex, i),
                             int64_t{ui::UIAlertActionStyleDefault}, shared);
        send<void>(alert, addAction, button);
    }
}

// Posts the presentation of an alert built with the overlay's handlers.
void presentLater(Id alert, std::shared_ptr<AlertOverlay> overlay, Id sourceView) {
    // The captures keep the alert, the overlay and the source view alive until the task runs,
    // since the show function drops its own references on return.
    ns::dispatchAsyncMain([alert, overlay, sourceView] { overlay->present(alert, sourceView); });
}

// Runtime entry points: the class-level methods under the platform's selectors.
void showAlertOneButtonMethod(Object*, Sel, Id title, Id message, Id buttonText) {
    VelmaroTweakUtils::showAlert(std::move(title), std::move(message), std::move(buttonText));
}
void showAlertButtonsMethod(Object*, Sel, Id title, Id message, Id buttons,
                            VelmaroTweakUtils::ButtonChoiceCallback completion) {
    VelmaroTweakUtils::showAlert(std::move(title), std::move(message), std::move(buttons), std::move(completion));
}
void showActionSheetMethod(Object*, Sel, Id title, Id message, Id buttons,
                           VelmaroTweakUtils::ButtonChoiceCallback completion) {
    VelmaroTweakUtils::showActionSheet(std::move(title), std::move(message), std::move(buttons), std::move(completion));
}
void showTextFieldAlertMethod(Object*, Sel, Id title, Id message, Id placeholder, bool numeric,
                              VelmaroTweakUtils::PromptCallback completion) {
    VelmaroTweakUtils::showTextFieldAlert(std::move(title), std::move(message), std::move(placeholder), numeric,
                                          std::move(completion));
}
void showOverEverythingMethod(Object*, Sel, Id alert) { VelmaroTweakUtils::showAlertControllerOverEverything(alert); }
bool isShowingAlertMethod(Object*, Sel) { return VelmaroTweakUtils::isAlreadyShowingAnAlert(); }
Id topMostMethod(Object*, Sel) { return VelmaroTweakUtils::topMostController(); }
Id trimmedMethod(Object*, Sel, Id s) { return VelmaroTweakUtils::trimmedString(std::move(s)); }
bool emptyMethod(Object*, Sel, Id s) { return VelmaroTweakUtils::stringIsEmpty(std::move(s)); }
int64_t randomMethod(Object*, Sel, int64_t lower, int64_t upper) {
    // The runtime side passes 64-bit integers and the operation works on 32 bits, so only the low
    // half of a bound counts: 4294967297 arrives as 1.
    return VelmaroTweakUtils::getRandomNumberBetween(static_cast<int32_t>(lower), static_cast<int32_t>(upper));
}

} // namespace

void registerVelmaroTweakUtilsClass() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Each function takes the receiver and the selector, then one parameter per colon in its
        // selector; a change on one side needs the same change on the other.
        objc::defineWithoutInstances("VelmaroTweakUtils", "NSObject")
            .classMethod("showAlertWithTitle:message:buttonText:", &showAlertOneButtonMethod)
            .classMethod("showAlertWithTitle:message:buttonsText:completionHandler:", &showAlertButtonsMethod)
            .classMethod("showActionSheetWithTitle:message:buttonsText:completionHandler:", &showActionSheetMethod)
            .classMethod("showTextFieldAlertWithTitle:message:placeholder:numericKeyboard:completionHandler:",
                         &showTextFieldAlertMethod)
            .classMethod("showAlertControllerOverEverything:", &showOverEverythingMethod)
            .classMethod("isAlreadyShowingAnAlert", &isShowingAlertMethod)
            .classMethod("topMostController", &topMostMethod)
            .classMethod("trimmedString:", &trimmedMethod)
            .classMethod("stringIsEmpty:", &emptyMethod)
            .classMethod("getRandomNumberBetween:to:", &randomMethod);
    });
}

void VelmaroTweakUtils::showAlert(Id title, Id message, Id buttonText) {
    auto overlay = AlertOverlay::make();
    Id alert = newAlert(title, message, ui::UIAlertControllerStyleAlert);
    // Even without a callback the handler must come from the overlay, since that wrapper is what
    // ends the overlay on a press.
    send<void>(alert, "addAction:", newAction(buttonText, ui::UIAlertActionStyleDefault, overlay->handler(nullptr)));
    presentLater(alert, overlay, Id());
}

void VelmaroTweakUtils::showAlert(Id title, Id message, Id buttonsText, ButtonChoiceCallback completion) {
    auto overlay = AlertOverlay::make();
    Id alert = newAlert(title, message, ui::UIAlertControllerStyleAlert);
    addButtons(alert, buttonsText, *overlay, completion);
    // An alert without a button could never be dismissed; one plain "OK" lets the user close it.
    if (send<uint64_t>(send<Id>(alert, "actions"), "count") == 0)
        send<void>(alert, "addAction:", choiceAction(ns::str(confirmTitle), ui::UIAlertActionStyleDefault, *overlay, completion));
    presentLater(alert, overlay, Id());
}

void VelmaroTweakUtils::showActionSheet(Id title, Id message, Id buttonsText, ButtonChoiceCallback completion,
                                        Id sourceView) {
    auto overlay = AlertOverlay::make();
    Id sheet = newAlert(title, message, ui::UIAlertControllerStyleActionSheet);
    addButtons(sheet, buttonsText, *overlay, completion);
    send<void>(sheet, "addAction:", choiceAction(ns::str(cancelTitle), ui::UIAlertActionStyleCancel, *overlay, completion));
    presentLater(sheet, overlay, sourceView);
}

void VelmaroTweakUtils::showTextFieldAlert(Id title, Id message, Id placeholder, bool numericKeyboard,
                                           PromptCallback completion) {
    auto overlay = AlertOverlay::make();
    Id alert = newAlert(title, message, ui::UIAlertControllerStyleAlert);
    // The confirming button reads the alert's first field through the field itself: a handler
    // that held the alert would make a cycle that outlives the alert (an action keeps its
    // handler as long as it lives).
    auto firstField = std::make_shared<Id>();
    send<void>(alert, "addTextFieldWithConfigurationHandler:",
               ui::TextFieldHandler([placeholder, numericKeyboard, firstField](Id field) {
                   // Only the first field is kept. The slot is none until the platform configures
                   // the field, which happens before a button can be pressed.
                   if (!*firstField) *firstField = field;
                   send<void>(field, "setPlaceholder:", placeholder);
                   send<void>(field, "setAutocapitalizationType:", ui::UITextAutocapitalizationTypeWords);
                   if (numericKeyboard) send<void>(field, "setKeyboardType:", ui::UIKeyboardTypeNumberPad);
               }));
    Id confirm = newAction(ns::str(confirmTitle), ui::UIAlertActionStyleDefault,
                           overlay->handler([firstField, completion](Id action) {
                               // The text is read at the press, so the callback gets what the
                               // field holds then; an untouched field gives an empty string, while
                               // none is left to mean "Cancel".
                               if (completion) completion(send<Id>(action, "title"), send<Id>(*firstField, "text"));
                           }));
    Id cancel = newAction(ns::str(cancelTitle), ui::UIAlertActionStyleCancel, overlay->handler([completion](Id action) {
                              if (completion) completion(send<Id>(action, "title"), Id());
                          }));
    send<void>(alert, "addAction:", confirm);
    send<void>(alert, "addAction:", cancel);
    presentLater(alert, overlay, Id());
}

void VelmaroTweakUtils::showAlertControllerOverEverything(Id alert) {
    // These buttons carry no handler from this overlay, so a press cannot end it;
    // presentUntilDismissed goes by the alert's dismissal instead.
    ns::dispatchAsyncMain([alert, overlay = AlertOverlay::make()] { overlay->presentUntilDismissed(alert); });
}

Id VelmaroTweakUtils::topMostController() {
    Id window = send<Id>(send<Id>(getClass("UIApplication"), "sharedApplication"), "keyWindow");
    // Without a key window this send goes to none and gives none, as does the first one in the
    // loop, so the walk ends at once and returns none.
    Id top = send<Id>(window, "rootViewController");
    while (Id presented = send<Id>(top, "presentedViewController")) top = presented;
    return top;
}

// Finds an alert shown by this class because its overlay window is key while shown, so the walk
// starts at that window's root controller.
bool VelmaroTweakUtils::isAlreadyShowingAnAlert() { return objc::isKindOf(topMostController(), "UIAlertController"); }

Id VelmaroTweakUtils::trimmedString(Id string) {
    if (!isKind(string, "NSString")) return Id();
    Id whitespace = send<Id>(getClass("NSCharacterSet"), "whitespaceAndNewlineCharacterSet");
    return send<Id>(string, "stringByTrimmingCharactersInSet:", whitespace);
}

bool VelmaroTweakUtils::stringIsEmpty(Id string) {
    // Compares instead of asking for the length: none answers false to a comparison, while its
    // length would be 0 and make none, or an object that is no string, count as empty.
    return send<bool>(trimmedString(std::move(string)), "isEqualToString:", Id(ns::str("")));
}

int32_t VelmaroTweakUtils::reduceRandom(uint32_t draw, int32_t lower, int32_t upper) {
    uint32_t a = static_cast<uint32_t>(lower);
    // Unsigned arithmetic wraps where signed arithmetic would be undefined. For -2..2, a is
    // 4294967294 and span is 5; a draw of 7 leaves 2, and 2 + a wraps to 0, the middle of the
    // range.
    uint32_t span = static_cast<uint32_t>(upper) - a + 1u;
    // The full 32-bit range has 2^32 values, which wraps span to 0. A remainder by 0 is undefined,
    // and the draw already covers that range, so it is used as it is.
    uint32_t reduced = span == 0 ? draw : draw % span;
    return static_cast<int32_t>(reduced + a);
}

int32_t VelmaroTweakUtils::getRandomNumberBetween(int32_t lower, int32_t upper) {
    return reduceRandom(arc4random(), lower, upper);
}

} // namespace corbelle
