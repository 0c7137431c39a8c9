#pragma once
// The menu entry's row image.
#include "HookSlots.h"

namespace corbelle {

// Replacement of -[_UIContextMenuActionView initWithTitle:subtitle:image:].
Id initMenuRowReplacement(Object* row, Sel cmd, Id title, Id subtitle, Id image);

} // namespace corbelle
