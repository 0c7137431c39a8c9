#pragma once
// UITextField: a one-line text field (a "UIView"). `text` is never none: a field with nothing
// typed holds the empty string. Registered as "UITextField" with text, setText:, placeholder,
// setPlaceholder:, keyboardType, setKeyboardType:, autocapitalizationType,
// setAutocapitalizationType:.
#include "Constants.h"
#include "View.h"

namespace ui {

class TextField : public View {
public:
    static void registerClass();
    Id text() const;
    void setText(Id text);
    const std::string& textValue() const { return text_; }

    Id placeholder() const { return placeholder_; }
    void setPlaceholder(Id placeholder) { placeholder_ = std::move(placeholder); }

    // Defaults as on the platform: the default keyboard (0), sentence capitalisation (2).
    int64_t keyboardType() const { return keyboardType_; }
    void setKeyboardType(int64_t type) { keyboardType_ = type; }
    int64_t autocapitalizationType() const { return autocapitalization_; }
    void setAutocapitalizationType(int64_t type) { autocapitalization_ = type; }

private:
    std::string text_;
    Id placeholder_;
    int64_t keyboardType_ = UIKeyboardTypeDefault;
    int64_t autocapitalization_ = UITextAutocapitalizationTypeSentences;
};

} // namespace ui
