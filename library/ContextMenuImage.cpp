#include "ContextMenuImage.h"

namespace corbelle {

// Rows are built as the host builds them until the entry has an image of its own.
Id initMenuRowReplacement(Object* row, Sel cmd, Id title, Id subtitle, Id image) {
    return hookSlots().initMenuRow(row, cmd, title, subtitle, image);
}

} // namespace corbelle
