#pragma once
// UIAlertController: an alert (style 1) or action sheet (style 0) with a title and message
// (either may be none), buttons in the order added and, for alerts, text fields in the order
// added. Registered as "UIAlertController" (a "UIViewController") with
// +alertControllerWithTitle:message:preferredStyle:, title, message, preferredStyle, addAction:,
// actions, addTextFieldWithConfigurationHandler: (ui::TextFieldHandler), textFields.
//
// What the platform refuses raises NSInternalInconsistencyException here too: a second button of
// the cancel style, a text field on an action sheet. An unknown style makes an alert.
//
// The alert holds its buttons and each button its handler for as long as they live; nothing
// drops a handler on dismissal. A handler that captures its own alert strongly (as a prompt's
// confirming button may) makes a cycle that keeps both alive, as on the platform; breaking it
// is the owner's duty.
//
// On the pad idiom (UIDevice userInterfaceIdiom) an action sheet is a popover:
// popoverPresentationController answers its anchor (none for alerts and on the phone), and
// presenting the sheet without a source view or bar button item raises NSGenericException.
#include "AlertAction.h"
#include "PopoverPresentationController.h"
#include "TextField.h"
#include "ViewController.h"

#include <vector>

namespace ui {

class AlertController : public ViewController {
public:
    static void registerClass();
    static Ref<AlertController> make(Id title, Id message, int64_t style);
    ~AlertController() override;

    Id title() const { return title_; }
    Id message() const { return message_; }
    int64_t preferredStyle() const { return style_; }

    void addAction(Id action);
    Id actions() const;
    const std::vector<Ref<AlertAction>>& actionList() const { return actions_; }
    // A number no other alert of this process has had. With the count of its actions it tells
    // the buttons apart without a look at each: actions are only ever added, and an action's
    // title and style never change.
    uint64_t serial() const noexcept { return serial_; }

    void addTextField(TextFieldHandler configure);
    Id textFields() const;
    const std::vector<Ref<TextField>>& textFieldList() const { return fields_; }

    // None unless this is an action sheet on the pad idiom; then the same object each time.
    Id popoverPresentationController();
    // The popover while it is one (see popoverPresentationController), without making it.
    const PopoverPresentationController* popover() const noexcept { return popover_.get(); }

protected:
    void willBePresented(ViewController* presenter) override;

private:
    uint64_t serial_ = 0;
    Id title_;
    Id message_;
    int64_t style_ = UIAlertControllerStyleAlert;
    std::vector<Ref<AlertAction>> actions_;
    // The same actions as a set, to tell in constant time whether one is already here: a sheet
    // of many buttons builds in time linear in them. Actions are only ever added, so the set is
    // a table of addresses (open addressing, at most half full), without a node per action.
    struct HeldActions {
        std::vector<const AlertAction*> slots;
        size_t count = 0;
        bool contains(const AlertAction* action) const;
        // False when the action was already held.
        bool insert(const AlertAction* action);
    };
    HeldActions held_;
    bool hasCancelAction_ = false;
    std::vector<Ref<TextField>> fields_;
    Ref<PopoverPresentationController> popover_;
};

} // namespace ui
