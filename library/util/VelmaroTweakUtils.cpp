#include "VelmaroTweakUtils.h"

#include "foundation/RunLoop.h"
#include "foundation/String.h"
#include "uikit/Constants.h"
#include "uikit/Geometry.h"

#include <cstdlib>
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

// A button handler that hands the pressed button's title to the callback, when there is one.
ui::ActionHandler choiceHandler(const VelmaroTweakUtils::ButtonChoiceCallback& completion) {
    return [completion](Id action) {
        if (completion) completion(send<Id>(action, "title"));
    };
}

bool isKind(const Id& object, const char* className) {
    return send<bool>(object, "isKindOfClass:", Id(getClass(className)));
}

void addButtons(const Id& alert, const Id& buttonsText, const VelmaroTweakUtils::ButtonChoiceCallback& completion) {
    if (!isKind(buttonsText, "NSArray")) return;
    const uint64_t count = send<uint64_t>(buttonsText, "count");
    for (uint64_t i = 0; i < count; ++i)
        send<void>(alert, "addAction:", newAction(send<Id>(buttonsText, "objectAtIndex:", i),
                                                  ui::UIAlertActionStyleDefault, choiceHandler(completion)));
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
    return VelmaroTweakUtils::getRandomNumberBetween(static_cast<int32_t>(lower), static_cast<int32_t>(upper));
}

} // namespace

void registerVelmaroTweakUtilsClass() {
    static std::once_flag once;
    std::call_once(once, [] {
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
    Id alert = newAlert(title, message, ui::UIAlertControllerStyleAlert);
    send<void>(alert, "addAction:", newAction(buttonText, ui::UIAlertActionStyleDefault, nullptr));
    showAlertControllerOverEverything(alert);
}

void VelmaroTweakUtils::showAlert(Id title, Id message, Id buttonsText, ButtonChoiceCallback completion) {
    Id alert = newAlert(title, message, ui::UIAlertControllerStyleAlert);
    addButtons(alert, buttonsText, completion);
    // An alert without a button could never be dismissed; one plain "OK" lets the user close it.
    if (send<uint64_t>(send<Id>(alert, "actions"), "count") == 0)
        send<void>(alert, "addAction:",
                   newAction(ns::str(confirmTitle), ui::UIAlertActionStyleDefault, choiceHandler(completion)));
    showAlertControllerOverEverything(alert);
}

void VelmaroTweakUtils::showActionSheet(Id title, Id message, Id buttonsText, ButtonChoiceCallback completion) {
    Id sheet = newAlert(title, message, ui::UIAlertControllerStyleActionSheet);
    addButtons(sheet, buttonsText, completion);
    send<void>(sheet, "addAction:",
               newAction(ns::str(cancelTitle), ui::UIAlertActionStyleCancel, choiceHandler(completion)));
    showAlertControllerOverEverything(sheet);
}

void VelmaroTweakUtils::showTextFieldAlert(Id title, Id message, Id placeholder, bool numericKeyboard,
                                           PromptCallback completion) {
    Id alert = newAlert(title, message, ui::UIAlertControllerStyleAlert);
    send<void>(alert, "addTextFieldWithConfigurationHandler:", ui::TextFieldHandler([placeholder, numericKeyboard](Id field) {
                   send<void>(field, "setPlaceholder:", placeholder);
                   send<void>(field, "setAutocapitalizationType:", ui::UITextAutocapitalizationTypeWords);
                   if (numericKeyboard) send<void>(field, "setKeyboardType:", ui::UIKeyboardTypeNumberPad);
               }));
    // The confirming button reads this very alert's field. The alert drops its handlers once it
    // is dismissed, which ends the cycle this capture makes.
    Id confirm = newAction(ns::str(confirmTitle), ui::UIAlertActionStyleDefault, [alert, completion](Id action) {
        if (!completion) return;
        Id field = send<Id>(send<Id>(alert, "textFields"), "firstObject");
        completion(send<Id>(action, "title"), send<Id>(field, "text"));
    });
    Id cancel = newAction(ns::str(cancelTitle), ui::UIAlertActionStyleCancel, [completion](Id action) {
        if (completion) completion(send<Id>(action, "title"), Id());
    });
    send<void>(alert, "addAction:", confirm);
    send<void>(alert, "addAction:", cancel);
    showAlertControllerOverEverything(alert);
}

void VelmaroTweakUtils::showAlertControllerOverEverything(Id alert) {
    ns::dispatchAsyncMain([alert] {
        Id root = send<Id>(send<Id>(getClass("UIViewController"), "alloc"), "init");
        send<void>(send<Id>(root, "view"), "setBackgroundColor:", send<Id>(getClass("UIColor"), "clearColor"));
        ui::CGRect frame = send<ui::CGRect>(send<Id>(getClass("UIScreen"), "mainScreen"), "bounds");
        Id window = send<Id>(send<Id>(getClass("UIWindow"), "alloc"), "initWithFrame:", frame);
        send<void>(window, "setRootViewController:", root);
        send<void>(window, "setBackgroundColor:", send<Id>(getClass("UIColor"), "clearColor"));
        send<void>(window, "setWindowLevel:", ui::UIWindowLevelAlert + 1.0);
        send<void>(window, "makeKeyAndVisible");
        send<void>(root, "presentViewController:animated:completion:", alert, true, ui::Completion());
        // The task's references to the window and its root controller end here: the shown
        // window is held by the application until its alert's presentation ends.
    });
}

Id VelmaroTweakUtils::topMostController() {
    Id window = send<Id>(send<Id>(getClass("UIApplication"), "sharedApplication"), "keyWindow");
    Id top = send<Id>(window, "rootViewController");
    while (Id presented = send<Id>(top, "presentedViewController")) top = presented;
    return top;
}

bool VelmaroTweakUtils::isAlreadyShowingAnAlert() { return objc::isKindOf(topMostController(), "UIAlertController"); }

Id VelmaroTweakUtils::trimmedString(Id string) {
    if (!isKind(string, "NSString")) return Id();
    Id whitespace = send<Id>(getClass("NSCharacterSet"), "whitespaceAndNewlineCharacterSet");
    return send<Id>(string, "stringByTrimmingCharactersInSet:", whitespace);
}

bool VelmaroTweakUtils::stringIsEmpty(Id string) {
    return send<bool>(trimmedString(std::move(string)), "isEqualToString:", Id(ns::str("")));
}

int32_t VelmaroTweakUtils::reduceRandom(uint32_t draw, int32_t lower, int32_t upper) {
    uint32_t a = static_cast<uint32_t>(lower);
    uint32_t span = static_cast<uint32_t>(upper) - a + 1u;
    uint32_t reduced = span == 0 ? draw : draw % span;
    return static_cast<int32_t>(reduced + a);
}

int32_t VelmaroTweakUtils::getRandomNumberBetween(int32_t lower, int32_t upper) {
    return reduceRandom(arc4random(), lower, upper);
}

} // namespace corbelle
