#pragma once
// The platform's UIKit values, and the block types that UIKit messages take. A block travels
// through a message as the std::function itself, or as a ui::Block where one block is held by
// many objects; an empty one stands for no block.
#include "Block.h"

#include "objc/objc.h"

#include <cstdint>
#include <functional>

namespace ui {

using objc::Id;

inline constexpr double UIWindowLevelNormal = 0;
inline constexpr double UIWindowLevelStatusBar = 1000;
inline constexpr double UIWindowLevelAlert = 2000;

inline constexpr int64_t UIUserInterfaceIdiomPhone = 0;
inline constexpr int64_t UIUserInterfaceIdiomPad = 1;

inline constexpr int64_t UIAlertControllerStyleActionSheet = 0;
inline constexpr int64_t UIAlertControllerStyleAlert = 1;

inline constexpr int64_t UIAlertActionStyleDefault = 0;
inline constexpr int64_t UIAlertActionStyleCancel = 1;
inline constexpr int64_t UIAlertActionStyleDestructive = 2;

inline constexpr int64_t UIKeyboardTypeDefault = 0;
inline constexpr int64_t UIKeyboardTypeNumberPad = 4;

inline constexpr int64_t UITextAutocapitalizationTypeNone = 0;
inline constexpr int64_t UITextAutocapitalizationTypeWords = 1;
inline constexpr int64_t UITextAutocapitalizationTypeSentences = 2;
inline constexpr int64_t UITextAutocapitalizationTypeAllCharacters = 3;

inline constexpr int64_t UIImageRenderingModeAutomatic = 0;
inline constexpr int64_t UIImageRenderingModeAlwaysOriginal = 1;
inline constexpr int64_t UIImageRenderingModeAlwaysTemplate = 2;

inline constexpr int64_t UITableViewRowAnimationNone = 5;
inline constexpr int64_t UITableViewCellAccessoryNone = 0;
inline constexpr int64_t UITableViewCellAccessoryDisclosureIndicator = 1;
inline constexpr int64_t UITableViewCellAccessoryCheckmark = 3;
inline constexpr int64_t UIScrollViewKeyboardDismissModeOnDrag = 1;

// void (^)(void): presentation and dismissal completions.
using Completion = std::function<void()>;
// void (^)(UIAlertAction*): an alert button's handler, called with the pressed action. A shared
// block: the buttons of a sheet given one handler hold one body between them.
using ActionHandler = Block<void(Id action)>;
// void (^)(UITextField*): an alert text field's configuration, called with the new field.
using TextFieldHandler = std::function<void(Id textField)>;

} // namespace ui
