#pragma once
// Alerts, action sheets and one-field text prompts shown above everything on the screen, plus a
// few string and number utilities. Class-level operations only; the class keeps no state.
//
// Registered with the runtime as "VelmaroTweakUtils" (an NSObject without instances) under the
// selectors named beside each operation; the C++ functions below are the same operations.
//
// Threads: the show operations may be called on any thread but build the alert there; the
// overlay and the presentation happen on a later main-queue task, so they return before
// anything is visible. Button handlers, text-field configuration and the callbacks run on the
// main thread.
//
// Overlays: each shown alert has a window of its own (see AlertOverlay), which the presenter
// holds while the alert is up and ends after any of its buttons, also when the callback raised
// (what a callback raises goes no further) or there was none.
// Callbacks are blocks, borrowed: an alert keeps its own copy. Results are unowned.
#include "rt/Runtime.h"

namespace corbelle {

class VelmaroTweakUtils {
public:
    using Id = rt::Id;
    // The title of the pressed button. May be none (no callback).
    using ButtonChoiceCallback = rt::Block<void(Id buttonTitle)>;
    // The title of the pressed button and the entered text (none when the prompt is cancelled).
    using PromptCallback = rt::Block<void(Id buttonTitle, Id text)>;

    static constexpr const char* cancelTitle = "Cancel";
    static constexpr const char* confirmTitle = "OK";

    // +showAlertWithTitle:message:buttonText: — one plain button without a handler.
    static void showAlert(Id title, Id message, Id buttonText);
    // +showAlertWithTitle:message:buttonsText:completionHandler: — the caller's buttons only, in
    // list order. With no buttons at all the alert could never be dismissed, so it gets "OK".
    static void showAlert(Id title, Id message, Id buttonsText, ButtonChoiceCallback completion);
    // +showActionSheetWithTitle:message:buttonsText:completionHandler: — the caller's buttons in
    // list order, then "Cancel"; pressing "Cancel" also reaches the callback, with "Cancel".
    // Where the sheet shows as a popover (the pad idiom), it points at sourceView, or at the
    // centre of the screen when that is none or in no window.
    static void showActionSheet(Id title, Id message, Id buttonsText, ButtonChoiceCallback completion,
                                Id sourceView = nullptr);
    // +showTextFieldAlertWithTitle:message:placeholder:numericKeyboard:completionHandler: — one
    // text field, then "OK" (delivers the field's text) and "Cancel" (delivers none).
    static void showTextFieldAlert(Id title, Id message, Id placeholder, bool numericKeyboard,
                                   PromptCallback completion);
    // +showAlertControllerOverEverything: — presents a built alert from a new overlay window one
    // level above the platform's alert level, on a later main-queue task. Its buttons were built
    // elsewhere, so the overlay ends once the alert is no longer presented.
    static void showAlertControllerOverEverything(Id alert);

    // +topMostController — the key window's root controller followed up its presentations; none
    // without a key window or a root controller. Main thread only.
    static Id topMostController();
    // +isAlreadyShowingAnAlert — whether the top-most controller is an alert controller.
    static bool isAlreadyShowingAnAlert();

    // +trimmedString: — without leading and trailing white space and line breaks (the
    // platform's whitespace-and-newline set); none stays none.
    static Id trimmedString(Id string);
    // +stringIsEmpty: — whether the trimmed string is empty; false for none.
    static bool stringIsEmpty(Id string);
    // +getRandomNumberBetween:to: — a single draw reduced by remainder; both bounds included
    // when lower <= upper, wrapping arithmetic otherwise.
    static int32_t getRandomNumberBetween(int32_t lower, int32_t upper);
    // The reduction itself, for a given draw (what getRandomNumberBetween does with arc4random).
    static int32_t reduceRandom(uint32_t draw, int32_t lower, int32_t upper);
};

// Registers "VelmaroTweakUtils" with the runtime; idempotent, thread-safe.
void registerVelmaroTweakUtilsClass();

} // namespace corbelle
