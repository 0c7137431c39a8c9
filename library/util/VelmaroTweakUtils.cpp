#include "VelmaroTweakUtils.h"

#include "AlertOverlay.h"

namespace corbelle {

using rt::Id;
using rt::sel;
using rt::send;
using Choice = VelmaroTweakUtils::ButtonChoiceCallback;
using Prompt = VelmaroTweakUtils::PromptCallback;

namespace {
constexpr int64_t alertControllerStyleActionSheet = 0; // UIAlertControllerStyleActionSheet
constexpr int64_t alertControllerStyleAlert = 1;       // UIAlertControllerStyleAlert
constexpr int64_t alertActionStyleDefault = 0;         // UIAlertActionStyleDefault
constexpr int64_t alertActionStyleCancel = 1;          // UIAlertActionStyleCancel
constexpr int64_t keyboardTypeNumberPad = 4;           // UIKeyboardTypeNumberPad
constexpr int64_t autocapitalizationTypeWords = 1;     // UITextAutocapitalizationTypeWords

Id newAlert(Id title, Id message, int64_t style) {
    return send<Id, Id, Id, int64_t>(rt::getClass("UIAlertController"), sel("alertControllerWithTitle:message:preferredStyle:"),
                                     title, message, style);
}

// An action whose handler is the overlay's (owned, released here: the action keeps its own).
Id newAction(Id title, int64_t style, AlertOverlay::Work handler) {
    Id action = send<Id, Id, int64_t, AlertOverlay::Work>(rt::getClass("UIAlertAction"), sel("actionWithTitle:style:handler:"),
                                                          title, style, handler);
    rt::releaseBlock(handler);
    return action;
}

void addAction(Id alert, Id action) { send<void, Id>(alert, sel("addAction:"), action); }

// The work of a choice button: hands the pressed button's title to the callback (its context, a
// copy of its own), when there is one.
void giveChoice(void* completion, Id action) {
    rt::callBlock(static_cast<Choice>(completion), send<Id>(action, sel("title")));
}
void dropChoice(void* completion) { rt::releaseBlock(static_cast<Choice>(completion)); }
AlertOverlay::Work choiceWork(Choice completion) {
    if (!completion) return nullptr;
    return rt::makeBlock<Id>(&giveChoice, rt::copyBlock(completion), &dropChoice);
}

// A button that hands the pressed button's title to the callback, when there is one, and then
// ends the overlay.
Id choiceAction(Id title, int64_t style, AlertOverlay& overlay, Choice completion) {
    AlertOverlay::Work work = choiceWork(completion);
    Id action = newAction(title, style, overlay.handler(work));
    rt::releaseBlock(work);
    return action;
}

void addButtons(Id alert, Id buttonsText, AlertOverlay& overlay, Choice completion) {
    if (!rt::isKindOf(buttonsText, rt::getClass("NSArray"))) return;
    const rt::Sel count = sel("count"), objectAtIndex = sel("objectAtIndex:"), add = sel("addAction:"),
                  actionWithTitle = sel("actionWithTitle:style:handler:");
    const uint64_t n = send<uint64_t>(buttonsText, count);
    // Every button does the same with its own title, so they are given one block (one copy of
    // the completion and its captures, however many folders the sheet lists), which each holds.
    AlertOverlay::Work work = choiceWork(completion);
    AlertOverlay::Work shared = overlay.handler(work);
    rt::releaseBlock(work);
    rt::Class actionClass = rt::getClass("UIAlertAction");
    for (uint64_t i = 0; i < n; ++i) {
        Id title = send<Id, uint64_t>(buttonsText, objectAtIndex, i);
        Id button = send<Id, Id, int64_t, AlertOverlay::Work>(actionClass, actionWithTitle, title, alertActionStyleDefault, shared);
        send<void, Id>(alert, add, button);
    }
    rt::releaseBlock(shared);
}

// The presentation of an alert built with the overlay's handlers, on a later main-queue task; the
// task holds the alert, the overlay and the source view.
struct Presentation {
    Id alert;
    AlertOverlay* overlay;
    Id sourceView;
    bool untilDismissed;
};
void presentNow(void* context) {
    auto* p = static_cast<Presentation*>(context);
    {
        rt::AutoreleasePool pool;
        if (p->untilDismissed) p->overlay->presentUntilDismissed(p->alert);
        else p->overlay->present(p->alert, p->sourceView);
    }
    rt::release(p->alert);
    rt::release(p->sourceView);
    p->overlay->release();
    rt::deallocate(p);
}
// Takes over the caller's reference to the overlay.
void presentLater(Id alert, AlertOverlay* overlay, Id sourceView, bool untilDismissed = false) {
    auto* p = static_cast<Presentation*>(rt::allocate(sizeof(Presentation)));
    if (!p) {
        overlay->end(); // nothing can be shown: the buttons' cycle is broken here
        overlay->release();
        return;
    }
    p->alert = rt::retain(alert);
    p->overlay = overlay;
    p->sourceView = rt::retain(sourceView);
    p->untilDismissed = untilDismissed;
    rt::dispatchAsyncMain(&presentNow, p);
}

// The prompt's text field, set by the field's configuration and read by the confirming button,
// which both hold it (counted).
struct FieldCell {
    long refs;
    Id field; // owned
};
FieldCell* retainCell(FieldCell* cell) {
    __atomic_add_fetch(&cell->refs, 1, __ATOMIC_RELAXED);
    return cell;
}
void releaseCell(FieldCell* cell) {
    if (__atomic_sub_fetch(&cell->refs, 1, __ATOMIC_ACQ_REL) != 0) return;
    rt::release(cell->field);
    rt::deallocate(cell);
}

struct FieldConfiguration {
    FieldCell* cell;
    Id placeholder; // owned
    bool numeric;
};
void configureField(void* context, Id field) {
    auto* c = static_cast<FieldConfiguration*>(context);
    if (!c->cell->field) c->cell->field = rt::retain(field);
    send<void, Id>(field, sel("setPlaceholder:"), c->placeholder);
    send<void, int64_t>(field, sel("setAutocapitalizationType:"), autocapitalizationTypeWords);
    if (c->numeric) send<void, int64_t>(field, sel("setKeyboardType:"), keyboardTypeNumberPad);
}
void dropConfiguration(void* context) {
    auto* c = static_cast<FieldConfiguration*>(context);
    releaseCell(c->cell);
    rt::release(c->placeholder);
    rt::deallocate(c);
}

// A prompt button's work: the pressed title and, for the confirming button, the field's text.
struct PromptAnswer {
    FieldCell* cell; // none for "Cancel"
    Prompt completion;
};
void givePromptAnswer(void* context, Id action) {
    auto* a = static_cast<PromptAnswer*>(context);
    Id text = a->cell ? send<Id>(a->cell->field, sel("text")) : nullptr;
    rt::callBlock(a->completion, send<Id>(action, sel("title")), text);
}
void dropPromptAnswer(void* context) {
    auto* a = static_cast<PromptAnswer*>(context);
    if (a->cell) releaseCell(a->cell);
    rt::releaseBlock(a->completion);
    rt::deallocate(a);
}
Id promptAction(const char* title, int64_t style, AlertOverlay& overlay, FieldCell* cell, Prompt completion) {
    AlertOverlay::Work work = nullptr;
    if (completion) {
        if (auto* a = static_cast<PromptAnswer*>(rt::allocate(sizeof(PromptAnswer)))) {
            a->cell = cell ? retainCell(cell) : nullptr;
            a->completion = rt::copyBlock(completion);
            work = rt::makeBlock<Id>(&givePromptAnswer, a, &dropPromptAnswer);
        }
    }
    Id action = newAction(rt::string(title), style, overlay.handler(work));
    rt::releaseBlock(work);
    return action;
}

// Runtime entry points: the class-level methods under the platform's selectors.
void showAlertOneButtonMethod(Id, rt::Sel, Id title, Id message, Id buttonText) {
    VelmaroTweakUtils::showAlert(title, message, buttonText);
}
void showAlertButtonsMethod(Id, rt::Sel, Id title, Id message, Id buttons, Choice completion) {
    VelmaroTweakUtils::showAlert(title, message, buttons, completion);
}
void showActionSheetMethod(Id, rt::Sel, Id title, Id message, Id buttons, Choice completion) {
    VelmaroTweakUtils::showActionSheet(title, message, buttons, completion);
}
void showTextFieldAlertMethod(Id, rt::Sel, Id title, Id message, Id placeholder, bool numeric, Prompt completion) {
    VelmaroTweakUtils::showTextFieldAlert(title, message, placeholder, numeric, completion);
}
void showOverEverythingMethod(Id, rt::Sel, Id alert) { VelmaroTweakUtils::showAlertControllerOverEverything(alert); }
bool isShowingAlertMethod(Id, rt::Sel) { return VelmaroTweakUtils::isAlreadyShowingAnAlert(); }
Id topMostMethod(Id, rt::Sel) { return VelmaroTweakUtils::topMostController(); }
Id trimmedMethod(Id, rt::Sel, Id s) { return VelmaroTweakUtils::trimmedString(s); }
bool emptyMethod(Id, rt::Sel, Id s) { return VelmaroTweakUtils::stringIsEmpty(s); }
int64_t randomMethod(Id, rt::Sel, int64_t lower, int64_t upper) {
    return VelmaroTweakUtils::getRandomNumberBetween(static_cast<int32_t>(lower), static_cast<int32_t>(upper));
}

void registerClass(void*) {
    rt::Class cls = rt::allocateClassPair(rt::getClass("NSObject"), "VelmaroTweakUtils");
    if (!cls) return; // the name is taken: the C++ operations still serve
    rt::Class meta = rt::metaClassOf(cls);
    rt::addMethod<&showAlertOneButtonMethod>(meta, sel("showAlertWithTitle:message:buttonText:"), "v@:@@@");
    rt::addMethod<&showAlertButtonsMethod>(meta, sel("showAlertWithTitle:message:buttonsText:completionHandler:"), "v@:@@@@?");
    rt::addMethod<&showActionSheetMethod>(meta, sel("showActionSheetWithTitle:message:buttonsText:completionHandler:"),
                                          "v@:@@@@?");
    rt::addMethod<&showTextFieldAlertMethod>(
        meta, sel("showTextFieldAlertWithTitle:message:placeholder:numericKeyboard:completionHandler:"), "v@:@@@B@?");
    rt::addMethod<&showOverEverythingMethod>(meta, sel("showAlertControllerOverEverything:"), "v@:@");
    rt::addMethod<&isShowingAlertMethod>(meta, sel("isAlreadyShowingAnAlert"), "B@:");
    rt::addMethod<&topMostMethod>(meta, sel("topMostController"), "@@:");
    rt::addMethod<&trimmedMethod>(meta, sel("trimmedString:"), "@@:@");
    rt::addMethod<&emptyMethod>(meta, sel("stringIsEmpty:"), "B@:@");
    rt::addMethod<&randomMethod>(meta, sel("getRandomNumberBetween:to:"), "q@:qq");
    rt::registerClassPair(cls);
}

} // namespace

void registerVelmaroTweakUtilsClass() {
    static intptr_t once = 0;
    rt::dispatchOnce(&once, &registerClass, nullptr);
}

void VelmaroTweakUtils::showAlert(Id title, Id message, Id buttonText) {
    AlertOverlay* overlay = AlertOverlay::make();
    if (!overlay) return;
    rt::AutoreleasePool pool;
    Id alert = newAlert(title, message, alertControllerStyleAlert);
    addAction(alert, newAction(buttonText, alertActionStyleDefault, overlay->handler(nullptr)));
    presentLater(alert, overlay, nullptr);
}

void VelmaroTweakUtils::showAlert(Id title, Id message, Id buttonsText, ButtonChoiceCallback completion) {
    AlertOverlay* overlay = AlertOverlay::make();
    if (!overlay) return;
    rt::AutoreleasePool pool;
    Id alert = newAlert(title, message, alertControllerStyleAlert);
    addButtons(alert, buttonsText, *overlay, completion);
    // An alert without a button could never be dismissed; one plain "OK" lets the user close it.
    if (send<uint64_t>(send<Id>(alert, sel("actions")), sel("count")) == 0)
        addAction(alert, choiceAction(rt::string(confirmTitle), alertActionStyleDefault, *overlay, completion));
    presentLater(alert, overlay, nullptr);
}

void VelmaroTweakUtils::showActionSheet(Id title, Id message, Id buttonsText, ButtonChoiceCallback completion,
                                        Id sourceView) {
    AlertOverlay* overlay = AlertOverlay::make();
    if (!overlay) return;
    rt::AutoreleasePool pool;
    Id sheet = newAlert(title, message, alertControllerStyleActionSheet);
    addButtons(sheet, buttonsText, *overlay, completion);
    addAction(sheet, choiceAction(rt::string(cancelTitle), alertActionStyleCancel, *overlay, completion));
    presentLater(sheet, overlay, sourceView);
}

void VelmaroTweakUtils::showTextFieldAlert(Id title, Id message, Id placeholder, bool numericKeyboard,
                                           PromptCallback completion) {
    AlertOverlay* overlay = AlertOverlay::make();
    auto* cell = static_cast<FieldCell*>(rt::allocate(sizeof(FieldCell)));
    auto* configuration = static_cast<FieldConfiguration*>(rt::allocate(sizeof(FieldConfiguration)));
    if (!overlay || !cell || !configuration) {
        if (overlay) overlay->release();
        rt::deallocate(cell);
        rt::deallocate(configuration);
        return;
    }
    rt::AutoreleasePool pool;
    Id alert = newAlert(title, message, alertControllerStyleAlert);
    // The confirming button reads the alert's first field through the field itself: a handler
    // that held the alert would make a cycle that outlives the alert (an action keeps its
    // handler as long as it lives).
    cell->refs = 1;
    cell->field = nullptr;
    configuration->cell = cell; // takes over the first reference
    configuration->placeholder = rt::retain(placeholder);
    configuration->numeric = numericKeyboard;
    rt::Block<void(Id)> configure = rt::makeBlock<Id>(&configureField, configuration, &dropConfiguration);
    send<void, rt::Block<void(Id)>>(alert, sel("addTextFieldWithConfigurationHandler:"), configure);
    addAction(alert, promptAction(confirmTitle, alertActionStyleDefault, *overlay, cell, completion));
    addAction(alert, promptAction(cancelTitle, alertActionStyleCancel, *overlay, nullptr, completion));
    rt::releaseBlock(configure);
    presentLater(alert, overlay, nullptr);
}

void VelmaroTweakUtils::showAlertControllerOverEverything(Id alert) {
    AlertOverlay* overlay = AlertOverlay::make();
    if (!overlay) return;
    presentLater(alert, overlay, nullptr, true);
}

Id VelmaroTweakUtils::topMostController() {
    Id window = send<Id>(send<Id>(rt::getClass("UIApplication"), sel("sharedApplication")), sel("keyWindow"));
    Id top = send<Id>(window, sel("rootViewController"));
    while (Id presented = send<Id>(top, sel("presentedViewController"))) top = presented;
    return top;
}

bool VelmaroTweakUtils::isAlreadyShowingAnAlert() {
    return rt::isKindOf(topMostController(), rt::getClass("UIAlertController"));
}

Id VelmaroTweakUtils::trimmedString(Id string) {
    if (!rt::isKindOf(string, rt::getClass("NSString"))) return nullptr;
    Id whitespace = send<Id>(rt::getClass("NSCharacterSet"), sel("whitespaceAndNewlineCharacterSet"));
    return send<Id, Id>(string, sel("stringByTrimmingCharactersInSet:"), whitespace);
}

bool VelmaroTweakUtils::stringIsEmpty(Id string) {
    return send<bool, Id>(trimmedString(string), sel("isEqualToString:"), rt::string(""));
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
    return reduceRandom(rt::random32(), lower, upper);
}

} // namespace corbelle
