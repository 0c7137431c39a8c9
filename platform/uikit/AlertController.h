#pragma once
// UIAlertController: an alert (style 1) or action sheet (style 0) with a title and message
// (either may be none), buttons in the order added and, for alerts, text fields in the order
// added. Registered as "UIAlertController" (a "UIViewController") with
// +alertControllerWithTitle:message:preferredStyle:, title, message, preferredStyle, addAction:,
// actions, addTextFieldWithConfigurationHandler: (ui::TextFieldHandler), textFields.
//
// What the platform refuses is refused here without stopping the process, with a warning on
// standard error: a second cancel button, a text field on an action sheet. An unknown style
// makes an alert.
//
// Once dismissed, or once the controller presenting it is gone, the alert drops its buttons'
// handlers: a handler that captures its own alert (as a prompt's confirming button does) would
// otherwise keep it alive for ever. An alert built and never shown keeps them: its owner must
// not let a handler capture the alert strongly then.
#include "AlertAction.h"
#include "TextField.h"
#include "ViewController.h"

#include <vector>

namespace ui {

class AlertController : public ViewController {
public:
    static Ref<AlertController> make(Id title, Id message, int64_t style);

    Id title() const { return title_; }
    Id message() const { return message_; }
    int64_t preferredStyle() const { return style_; }

    void addAction(Id action);
    Id actions() const;
    const std::vector<Ref<AlertAction>>& actionList() const { return actions_; }

    void addTextField(TextFieldHandler configure);
    Id textFields() const;
    const std::vector<Ref<TextField>>& textFieldList() const { return fields_; }

protected:
    void didDismiss() override;

private:
    Id title_;
    Id message_;
    int64_t style_ = UIAlertControllerStyleAlert;
    std::vector<Ref<AlertAction>> actions_;
    std::vector<Ref<TextField>> fields_;
};

} // namespace ui
